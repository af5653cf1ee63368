#pragma once
// The install log (setup.log): everything the installer created, newest
// first, so that deleting in file order removes every file before the
// folder that holds it. Windows-1252 text with CR LF line ends; a log
// naming something Windows-1252 cannot hold is UTF-8 instead, marked by
// a byte order mark, with '%', line breaks, NUL and bytes that are not
// UTF-8 written as %XX.

#include <string>
#include <vector>

namespace ambrelet {

// The log's name and the uninstall program's name in the installed folder.
inline constexpr const char* kSetupLogName = "setup.log";
inline constexpr const char* kUninstallProgram = "Uninstall";
// The first bytes of a log in the UTF-8 form.
inline constexpr const char* kUtf8LogMarker = "\xEF\xBB\xBF";

class TSetupLogBook {
 public:
  // Each inserts "DIRECTORY=", "COPYFILE=" or "LINK=" + path at the top.
  void LogDirectory(const std::string& path) { Insert("DIRECTORY=" + path); }
  void LogCopiedFile(const std::string& path) { Insert("COPYFILE=" + path); }
  void LogLink(const std::string& path) { Insert("LINK=" + path); }

  // The entry lines, newest first (without the header).
  const std::vector<std::string>& Entries() const { return entries_; }
  // The entries an earlier installation into the same folder logged
  // ("LINK=/..." lines). Those not logged again are kept: files and links
  // above this installation's entries, folders below them, so that
  // uninstalling still removes a folder after what it holds.
  void KeepEarlier(std::vector<std::string> lines) { earlier_ = std::move(lines); }
  // Every entry line SaveLog writes, newest first.
  std::vector<std::string> AllEntries() const;
  // Forgets every entry (a new attempt in another folder).
  void Clear() {
    entries_.clear();
    earlier_.clear();
  }

  std::string LogFile;
  std::string KeyName;
  std::string AppName;

  // The bytes SaveLog writes: "SetupLOG", "NAME=" + AppName, "KEY=" +
  // KeyName, then the entries, each line ended by CR LF, in Windows-1252
  // when every line has a form there, else in the marked UTF-8 form.
  std::string Bytes() const;
  // Writes Bytes to LogFile atomically, replacing any existing file;
  // throws Error naming LogFile on failure.
  void SaveLog() const;

 private:
  void Insert(std::string line) { entries_.insert(entries_.begin(), std::move(line)); }
  std::vector<std::string> entries_;
  std::vector<std::string> earlier_;
};

}  // namespace ambrelet
