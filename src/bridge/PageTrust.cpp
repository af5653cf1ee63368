#include "bridge/PageTrust.h"

#include <algorithm>
#include <filesystem>

#include "base/Text.h"
#include "base/WebAddress.h"

namespace ambrelet {

namespace {

namespace fs = std::filesystem;

bool IsInside(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  std::string base = fs::path(folder).lexically_normal().string();
  if (base.back() != '/') base += '/';
  return path.size() > base.size() && path.compare(0, base.size(), base) == 0;
}

// The same path with every link resolved, when it exists.
std::string Canonical(const std::string& path) {
  std::error_code error;
  const fs::path resolved = fs::weakly_canonical(path, error);
  return error ? std::string() : resolved.string();
}

}  // namespace

void PageTrust::AddAddress(const std::string& address) {
  const std::string text = Trim(address);
  if (text.empty()) return;
  const bool has_scheme = !SchemeOf(text).empty();
  // A path or a drive letter opens a file; files count by their folder.
  if (!has_scheme && (text[0] == '/' || text[0] == '\\' || (text.size() > 1 && text[1] == ':'))) return;
  if (auto origin = OriginOf(has_scheme ? text : "http://" + text)) origins.push_back(*origin);
}

bool PageTrust::IsOwnPage(const std::string& url) const {
  if (const auto path = FilePathOf(url)) {
    if (IsInside(*path, base_folder)) return true;
    const std::string real = Canonical(*path), real_base = Canonical(base_folder);
    return !real.empty() && !real_base.empty() && IsInside(real, real_base);
  }
  const auto origin = OriginOf(url);
  return origin && std::find(origins.begin(), origins.end(), *origin) != origins.end();
}

}  // namespace ambrelet
