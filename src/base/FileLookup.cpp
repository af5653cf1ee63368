/*
 * Maps paths written with backslashes and in any letter case onto what exists on disk. FindPath
 * first tries the converted path as it stands. It then walks it one component at a time, taking
 * exact names and otherwise the first case-insensitive match in name order. FindFile narrows that
 * to regular files. ResolveLocalPath first collapses doubled slashes and falls back to its own
 * converted text.
 */
#include "base/FileLookup.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/FileUtil.h"
#include "base/Text.h"

namespace ambrelet {

namespace fs = std::filesystem;

std::string ToSlashes(const std::string& path) {
  std::string out = path;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// Only a leading separator counts, so "C:\x" is not absolute here.
bool IsAbsolutePath(const std::string& path) { return !path.empty() && (path[0] == '/' || path[0] == '\\'); }

std::optional<std::string> FindFile(const std::string& path) {
  auto found = FindPath(path);
  if (!found || !IsRegularFile(*found)) return std::nullopt;
  return found;
}

std::optional<std::string> FindPath(const std::string& path) {
  const std::string wanted = ToSlashes(path);
  if (wanted.empty()) return std::nullopt;
  std::error_code exists_ec;
  if (fs::exists(wanted, exists_ec)) return wanted;

  // Walk the components, taking each one exactly when it exists, else the
  // first entry (in name order) that matches it ignoring case.
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The <= lets a path ending in '/' yield a last empty part, which is skipped like "." and
  // repeated slashes: "a//./b/" gives {"a","b"}.
  while (start <= wanted.size()) {
    const std::size_t slash = wanted.find('/', start);
    const std::string part = wanted.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (parts.empty()) return std::nullopt;
  fs::path current = wanted[0] == '/' ? fs::path("/") : fs::path();
  for (const std::string& part : parts) {
    const fs::path exact = current.empty() ? fs::path(part) : current / part;
    std::error_code ec;
    // ".." is stepped into as written, without a check and without case matching.
    if (part == ".." || fs::exists(exact, ec)) {
      current = exact;
      continue;
    }
    const fs::path dir = current.empty() ? fs::path(".") : current;
    std::vector<std::string> matches;
    // A folder that cannot be read ends the scan with ec set and no matches, so the lookup answers
    // nullopt.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string entry = it->path().filename().string();
      if (SameText(entry, part)) matches.push_back(entry);
    }
    if (matches.empty()) return std::nullopt;
    // Sorting makes the pick stable: with "Readme" and "README" both present, "README" is chosen
    // because uppercase letters sort first by byte.
    std::sort(matches.begin(), matches.end());
    current = current.empty() ? fs::path(matches.front()) : current / matches.front();
  }
  return current.string();
}

std::string ResolveLocalPath(const std::string& path) {
  // Backslashes become slashes; doubled separators (a folder ending with
  // "/" followed by a "\\"-led name) collapse.
  std::string converted;
  for (char c : ToSlashes(path)) {
    if (c == '/' && !converted.empty() && converted.back() == '/') continue;
    converted += c;
  }
  if (converted.empty()) return converted;
  return FindPath(converted).value_or(converted);
}

}  // namespace ambrelet
