/*
 * Checks a package's fields against Debian and AppStream rules and derives default names and ids.
 * Each Why function answers "" for a good value, else one message that names the first problem
 * found, often the first offending character. PackageNameFrom and AppIdFrom build defaults that
 * the matching checks are meant to accept. Lower, Alnum and Split are shared helpers, and no state
 * is kept between calls.
 */
#include "apps/ambrelet/DebianRules.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace ambrelet::cli {

namespace {

// Lower means ASCII lower-case letter or digit, the set a package name may start with.
bool Lower(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
// The cast to unsigned char keeps std::isalnum defined for bytes above 127.
bool Alnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Keeps empty parts: "a..b" gives {"a","","b"} and "" gives {""}. WhyBadAppId relies on this to
// see empty parts.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == sep) parts.emplace_back();
    else parts.back().push_back(c);
  }
  return parts;
}

}  // namespace

// "a" is too short and "-ab" starts badly. "my-app+2.0" passes.
std::string WhyBadPackageName(const std::string& name) {
  if (name.size() < 2) return "a package name needs at least two characters";
  if (!Lower(name[0])) return "a package name starts with a lower-case letter or a digit";
  for (char c : name) {
    if (!Lower(c) && c != '+' && c != '-' && c != '.')
      return std::string("a package name holds only lower-case letters, digits, \"+\", \"-\" and \".\" (not \"") + c + "\")";
  }
  return "";
}

// The epoch is what precedes the first ":", and the revision is what follows the last "-".
// "2:1.0-beta-3" gives epoch "2", upstream "1.0-beta" and revision "3". Upstream may hold "-" only
// because of that split. A second ":" fails the character check.
std::string WhyBadVersion(const std::string& version) {
  std::string rest = version;
  const auto colon = rest.find(':');
  if (colon != std::string::npos) {
    const std::string epoch = rest.substr(0, colon);
    if (epoch.empty() || !std::all_of(epoch.begin(), epoch.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return "the part before \":\" (the epoch) must be a number";
    rest = rest.substr(colon + 1);
  }
  std::string upstream = rest, revision;
  const auto dash = rest.rfind('-');
  if (dash != std::string::npos) {
    upstream = rest.substr(0, dash);
    revision = rest.substr(dash + 1);
    if (revision.empty()) return "a version does not end with \"-\"";
  }
  if (upstream.empty() || !(upstream[0] >= '0' && upstream[0] <= '9')) return "a version starts with a digit";
  for (char c : upstream) {
    if (!Alnum(c) && c != '.' && c != '+' && c != '~' && c != '-')
      return std::string("a version holds only letters, digits, \".\", \"+\", \"~\" and \"-\" (not \"") + c + "\")";
  }
  for (char c : revision) {
    if (!Alnum(c) && c != '.' && c != '+' && c != '~')
      return std::string("the part after the last \"-\" holds only letters, digits, \".\", \"+\" and \"~\" (not \"") + c + "\")";
  }
  return "";
}

std::string WhyBadMaintainer(const std::string& m) {
  const auto open = m.find('<');
  const auto close = m.find('>');
  const auto at = m.find('@', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || close != m.size() - 1 || at == std::string::npos || at > close || open < 2 ||
      m[open - 1] != ' ' || m.find_first_of("<>,", open + 1) != close || m.find_first_of(",>") < open)
    return "write the maintainer as Name <mail address>";
  return "";
}

std::string WhyBadSummary(const std::string& summary) {
  if (summary.empty()) return "the summary is empty";
  if (summary.find_first_of("\r\n") != std::string::npos) return "the summary is one line";
  // size() counts the string's bytes.
  if (summary.size() > 80) return "the summary has " + std::to_string(summary.size()) + " characters; at most 80 are allowed";
  return "";
}

std::string WhyBadHomepage(const std::string& homepage) {
  // rfind(prefix, 0) == 0 tests whether the string starts with the prefix.
  if (homepage.rfind("https://", 0) != 0 && homepage.rfind("http://", 0) != 0)
    return "the homepage is an http:// or https:// address";
  if (homepage.find_first_of(" \t\r\n<>\"") != std::string::npos) return "the homepage holds a blank or a sign not allowed in an address";
  return "";
}

std::string WhyBadAppId(const std::string& id) {
  const auto parts = Split(id, '.');
  // Split keeps empty parts, so "org..app" has three parts and fails on the empty one below.
  if (parts.size() < 3) return "an application id has at least three parts, such as org.example.myapp";
  for (const auto& p : parts) {
    if (p.empty()) return "an application id has no empty part";
    if (p[0] >= '0' && p[0] <= '9') return "no part of an application id starts with a digit (\"" + p + "\")";
    for (char c : p)
      if (!Alnum(c) && c != '_') return "an application id holds only letters, digits, \"_\" and \".\"";
  }
  return "";
}

// "My Browser 2!" becomes "my-browser-2-" in the loop, then the trailing "-" is cut. Any run of
// other signs yields a single "-", and none is added while the name is empty. A leading "+" or "."
// is removed afterwards.
std::string PackageNameFrom(const std::string& title) {
  std::string name;
  for (char c : title) {
    const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (Lower(l) || l == '+' || l == '.') name.push_back(l);
    else if (!name.empty() && name.back() != '-') name.push_back('-');
  }
  while (!name.empty() && (name.back() == '-' || name.back() == '.')) name.pop_back();
  while (!name.empty() && !Lower(name[0])) name.erase(0, 1);
  return name;
}

std::string AppIdFrom(const std::string& homepage, const std::string& name) {
  const auto scheme = homepage.find("://");
  if (scheme == std::string::npos) return "";
  std::string host = homepage.substr(scheme + 3);
  host = host.substr(0, host.find_first_of("/:?#"));
  if (host.rfind("www.", 0) == 0) host = host.substr(4);
  auto parts = Split(host, '.');
  // A one-label host such as "localhost" gives "".
  if (parts.size() < 2) return "";
  std::reverse(parts.begin(), parts.end());
  parts.push_back(name);
  std::string id;
  for (auto& p : parts) {
    for (char& c : p) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (!Alnum(c)) c = '_';
    }
    if (!p.empty() && p[0] >= '0' && p[0] <= '9') p = "_" + p;
    id += (id.empty() ? "" : ".") + p;
  }
  return id;
}

// Exact, case-sensitive match. The -only and -or-later names share one file, because Debian keeps
// one text per licence version.
std::string CommonLicenceFile(const std::string& spdx) {
  static const std::pair<const char*, const char*> known[] = {
      {"Apache-2.0", "Apache-2.0"},      {"GPL-2.0-only", "GPL-2"},       {"GPL-2.0-or-later", "GPL-2"},
      {"GPL-3.0-only", "GPL-3"},          {"GPL-3.0-or-later", "GPL-3"},   {"LGPL-2.1-only", "LGPL-2.1"},
      {"LGPL-2.1-or-later", "LGPL-2.1"},  {"LGPL-3.0-only", "LGPL-3"},     {"LGPL-3.0-or-later", "LGPL-3"},
      {"MPL-2.0", "MPL-2.0"},             {"CC0-1.0", "CC0-1.0"},
  };
  for (const auto& [name, file] : known)
    if (spdx == name) return std::string("/usr/share/common-licenses/") + file;
  return "";
}

}  // namespace ambrelet::cli
