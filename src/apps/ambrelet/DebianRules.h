#pragma once
// What Debian accepts in a package's fields, checked before anything is
// written, so an author learns every mistake at once.

#include <string>

namespace ambrelet::cli {

// Each answers "" when the value is good, else why it is not.
std::string WhyBadPackageName(const std::string& name);
std::string WhyBadVersion(const std::string& version);
std::string WhyBadMaintainer(const std::string& maintainer);
std::string WhyBadSummary(const std::string& summary);
std::string WhyBadHomepage(const std::string& homepage);
std::string WhyBadAppId(const std::string& id);

// A package name made from a title: lower case, blanks and other signs
// as "-"; "" when nothing usable is left.
std::string PackageNameFrom(const std::string& title);
// The reverse-DNS id AppStream wants: the homepage's host turned round,
// then the package name ("https://www.example.org/x", "my-app" ->
// "org.example.my_app"); "" without a usable host.
std::string AppIdFrom(const std::string& homepage, const std::string& name);
// The file under /usr/share/common-licenses that holds the text of an
// SPDX licence name Debian ships; "" for others.
std::string CommonLicenceFile(const std::string& spdx);

}  // namespace ambrelet::cli
