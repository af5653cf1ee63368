/*
 * Saves a favourite link as a small ".url" file in a folder of favourites. AddFavorite creates the
 * folder with mode 0700 through MakeFavoritesFolder and derives a file name from the title with
 * SafeFileName. It then appends " (n)" until the path is free and writes the file atomically. Any
 * failure gives an empty path.
 */
#include "base/Favorites.h"

#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "base/FileUtil.h"
#include "base/XdgFolders.h"

namespace ambrelet {

namespace {

// Cap on the title part alone; the " (n)" suffix and ".url" come on top of it.
constexpr std::size_t kMaxNameBytes = 200;

std::string SafeFileName(const std::string& title) {
  std::string name;
  for (const char c : title) {
    const unsigned char u = static_cast<unsigned char>(c);
    const bool bad = u < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
                     c == '"' || c == '<' || c == '>' || c == '|';
    name += bad ? '_' : c;
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  // A leading dot would hide the file, so it becomes '_'.
  if (!name.empty() && name.front() == '.') name.front() = '_';
  if (name.size() > kMaxNameBytes) {
    name.resize(kMaxNameBytes);
    // Do not leave half a UTF-8 character at the end.
    while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) name.pop_back();
    // After the continuation bytes, the lead byte they followed goes too: a cut inside "é" (C3 A9)
    // that leaves C3 last removes C3.
    if (!name.empty() && (static_cast<unsigned char>(name.back()) & 0x80) != 0) name.pop_back();
  }
  return name.empty() ? std::string("Favorite") : name;
}

}  // namespace

bool MakeFavoritesFolder(const std::string& folder) { return ForceFolders(folder, 0700); }

std::string FavoritesFolder() { return XdgDataHome() + "/Ambrelets/Favorites"; }

std::string AddFavorite(const std::string& folder, const std::string& title,
                        const std::string& url) {
  if (url.empty() || !MakeFavoritesFolder(folder)) return {};
  const std::string name = SafeFileName(title);
  std::string path = folder + "/" + name + ".url";
  // PathExists does not follow links here, so even a dangling link counts as taken.
  for (int n = 2; PathExists(path, false); ++n) path = folder + "/" + name + " (" + std::to_string(n) + ").url";

  // Line breaks in the address would add keys of their own.
  std::string address;
  for (const char c : url) {
    if (c != '\r' && c != '\n') address += c;
  }
  try {
    // CRLF line ends and the "[InternetShortcut]" section are the layout of the shortcut files of
    // Windows.
    WriteFileAtomically(path, "[InternetShortcut]\r\nURL=" + address + "\r\n");
  } catch (const Error&) {
    return {};
  }
  return path;
}

}  // namespace ambrelet
