/*
 * Turns a name a download suggests into a single file name with no folder part, then finds a path
 * in the chosen folder that is not yet taken. SafeDownloadName cleans the name. FreeDownloadPath
 * asks the caller's exists callback about each candidate, so the caller decides what counts as
 * taken.
 */
#include "base/DownloadName.h"

namespace ambrelet {

std::string SafeDownloadName(const std::string& suggested) {
  std::string last = suggested;
  // Only the text after the last '/' or '\' is kept: "../x/a.txt" gives "a.txt".
  if (auto cut = last.find_last_of("/\\"); cut != std::string::npos) last = last.substr(cut + 1);
  std::string name;
  for (char c : last) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) continue;
    name += c;
  }
  // Leading dots and blanks go, so ".." becomes empty (then "download") and "..hidden" becomes
  // "hidden".
  size_t start = name.find_first_not_of(". ");
  name = start == std::string::npos ? std::string() : name.substr(start);
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  // A file name is at most 255 bytes; keep the end (the extension).
  if (name.size() > 200) name = name.substr(name.size() - 200);
  return name.empty() ? "download" : name;
}

std::string FreeDownloadPath(const std::string& folder, const std::string& name,
                             const std::function<bool(const std::string&)>& exists) {
  std::string base = folder;
  if (base.empty() || base.back() != '/') base += '/';
  if (!exists(base + name)) return base + name;
  const auto dot = name.rfind('.');
  // A leading dot is not taken as an extension: ".bashrc" taken twice gives ".bashrc (2)".
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string extension = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
  // The loop has no bound; it ends only when exists answers false for a candidate.
  for (int n = 2;; ++n) {
    std::string candidate = base + stem + " (" + std::to_string(n) + ")" + extension;
    if (!exists(candidate)) return candidate;
  }
}

}  // namespace ambrelet
