/*
 * Answers the per-user folders for menu entries, the desktop and the uninstall registry from the
 * XDG base folders. DesktopFolder reads XDG_DESKTOP_DIR from user-dirs.dirs and falls back to
 * ~/Desktop when the file, the key or a usable value is missing.
 */
#include "installer/DesktopFolders.h"

#include <fstream>

#include "base/Text.h"
#include "base/XdgFolders.h"

namespace ambrelet {

namespace {

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string Home() { return WithoutTrailingSlash(HomeFolder()); }

}  // namespace

std::string ApplicationsFolder() { return XdgDataHome() + "/applications"; }

std::string DesktopFolder() {
  // user-dirs.dirs holds shell assignments; only the two forms it is
  // written in are understood: "$HOME/..." and an absolute path.
  const std::string home = Home();
  std::ifstream dirs(XdgConfigHome() + "/user-dirs.dirs");
  std::string line;
  while (std::getline(dirs, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (KeyOf(line) != "XDG_DESKTOP_DIR") continue;
    std::string value = ValueOf(line);
    // Only a double-quoted value is used; "$HOME/Desk" yields the home folder plus "/Desk".
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    if (StartsWith(value, "$HOME")) {
      const std::string rest = value.substr(5);
      // A rest like "foo" (from "$HOMEfoo") is skipped, because it would not be a path under home.
      if (rest.empty() || rest[0] == '/') return WithoutTrailingSlash(home + rest);
    } else if (!value.empty() && value[0] == '/') {
      return WithoutTrailingSlash(value);
    }
  }
  return home + "/Desktop";
}

std::string UninstallIniPath() { return XdgDataHome() + "/Ambrelets/uninstall.ini"; }

}  // namespace ambrelet
