#include "installer/DesktopFolders.h"

#include <fstream>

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
  std::ifstream dirs(XdgConfigHome() + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DESKTOP_DIR=\"";
  while (std::getline(dirs, line)) {
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    const std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME", 0) == 0) return WithoutTrailingSlash(Home() + value.substr(5));
    if (!value.empty() && value[0] == '/') return WithoutTrailingSlash(value);
  }
  return Home() + "/Desktop";
}

std::string UninstallIniPath() { return XdgDataHome() + "/Ambrelets/uninstall.ini"; }

}  // namespace ambrelet
