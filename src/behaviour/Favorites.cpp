/*
 * Saves a web address as an Internet-shortcut file in a favorites folder. AddFavorite creates the
 * folder, turns the title into a file name, numbers that name until it is unused, and writes a
 * temporary file that is then renamed into place. FavoritesFolder picks the folder from
 * XDG_DATA_HOME or HOME.
 */
#include "behaviour/Favorites.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace ambrelet {

namespace {

// Limits the title part only; ".url" and any " (n)" suffix come on top.
constexpr std::size_t kMaxNameBytes = 200;

// lstat counts a dangling symbolic link as existing, so its name is not taken.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Creates every missing folder of path (mode 0700 for new ones).
bool MakeFolders(const std::string& path) {
  // Creates each prefix that ends before a "/", then the whole path; for "/a/b" it makes "/a" and
  // then "/a/b". Starting at 1 skips the root, and folders that already exist are accepted.
  for (std::size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos == path.size() || path[pos] == '/') {
      const std::string part = path.substr(0, pos);
      if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

std::string SafeFileName(const std::string& title) {
  std::string name;
  for (const char c : title) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Bytes of 0x80 and up pass unchanged, so UTF-8 text survives.
    const bool bad = u < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
                     c == '"' || c == '<' || c == '>' || c == '|';
    name += bad ? '_' : c;
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  // A leading dot would hide the file, so it becomes "_".
  if (!name.empty() && name.front() == '.') name.front() = '_';
  if (name.size() > kMaxNameBytes) {
    name.resize(kMaxNameBytes);
    // Do not leave half a UTF-8 character at the end.
    while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) name.pop_back();
    if (!name.empty() && (static_cast<unsigned char>(name.back()) & 0x80) != 0) name.pop_back();
  }
  // A title with nothing left, such as "..." or "", still gives a file name.
  return name.empty() ? std::string("Favorite") : name;
}

}  // namespace

bool MakeFavoritesFolder(const std::string& folder) { return MakeFolders(folder); }

std::string FavoritesFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string base;
  // Only an absolute XDG_DATA_HOME is used.
  if (data != nullptr && data[0] == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr ? home : "") + "/.local/share";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/Ambrelets/Favorites";
}

std::string AddFavorite(const std::string& folder, const std::string& title,
                        const std::string& url) {
  if (url.empty() || !MakeFolders(folder)) return {};
  const std::string name = SafeFileName(title);
  std::string path = folder + "/" + name + ".url";
  // Tries "Name.url", then "Name (2).url", "Name (3).url" and so on.
  for (int n = 2; Exists(path); ++n) path = folder + "/" + name + " (" + std::to_string(n) + ").url";

  // Line breaks in the address would add keys of their own.
  std::string address;
  for (const char c : url) {
    if (c != '\r' && c != '\n') address += c;
  }
  // The temporary file sits in the same folder, so the rename never crosses file systems and the
  // finished file appears whole.
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << "[InternetShortcut]\r\nURL=" << address << "\r\n";
    out.close();
    // Checked after close, so errors raised while flushing are caught too.
    if (!out) {
      std::remove(temp.c_str());
      return {};
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return {};
  }
  // An empty return means failure.
  return path;
}

}  // namespace ambrelet
