#pragma once
// The texts a package of an Ambrelet carries besides the application: its
// control file, desktop entry, AppStream metainfo, copyright, changelog
// and manual page.

#include <cstdint>
#include <string>

namespace ambrelet::cli {

struct PackageInfo {
  std::string name;         // Debian package name, also the command on PATH
  std::string version;
  std::string summary;
  std::string description;  // longer text; empty: made from the summary
  std::string maintainer;   // Name <mail>
  std::string licence;      // SPDX name
  std::string licence_text; // the licence's text when Debian ships none
  std::string homepage;     // may be empty
  std::string title;        // the application's title (its program's file name)
  std::string app_id;       // reverse-DNS id of desktop entry, icons and metainfo
  std::string categories;   // desktop entry categories, ";"-ended
  std::string architecture;
  std::string depends;
  std::uint64_t installed_kib = 0;
  std::int64_t date = 0;    // seconds since 1970, for changelog, release and manual page
};

std::string ControlFile(const PackageInfo& p);
std::string DesktopEntry(const PackageInfo& p);
std::string MetainfoFile(const PackageInfo& p);
std::string CopyrightFile(const PackageInfo& p);
std::string ChangelogFile(const PackageInfo& p);
std::string ManualPage(const PackageInfo& p);

// A gzip stream of bytes at the highest level, with no name and no time in
// its header (so equal inputs give equal files).
std::string Gzip(const std::string& bytes);

// A version without its native/Debian revision part is native: it carries
// changelog.gz, else changelog.Debian.gz.
bool IsNativeVersion(const std::string& version);

}  // namespace ambrelet::cli
