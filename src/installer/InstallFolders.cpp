/*
 * Maps each install location to a folder of the system or of the user. Root, meaning effective uid
 * 0, gets fixed folders under /usr/local/share and /etc/xdg, and other users get the XDG data and
 * config homes. The system flag defaults to SystemInstall, so callers can still ask for either
 * set.
 */
#include "installer/InstallFolders.h"

#include <unistd.h>

#include <fstream>

#include "base/Text.h"
#include "base/XdgFolders.h"

namespace ambrelet {
namespace {

std::string WithoutSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

// Checks the effective uid, so a sudo run counts as root whatever HOME says.
bool SystemInstall() { return ::geteuid() == 0; }

namespace {
std::string DataFolder(bool system) { return system ? "/usr/local/share" : XdgDataHome(); }
}  // namespace

std::string ApplicationsFolder(bool system) { return DataFolder(system) + "/applications"; }

std::string UninstallIniPath(bool system) { return DataFolder(system) + "/Ambrelets/uninstall.ini"; }

std::string MenuMergeFolder(bool system) {
  return (system ? std::string("/etc/xdg") : XdgConfigHome()) + "/menus/applications-merged";
}

std::string DirectoryEntriesFolder(bool system) { return DataFolder(system) + "/desktop-directories"; }

std::string IconThemeFolder(bool system) { return DataFolder(system) + "/icons/hicolor"; }

std::string DesktopFolder(bool system) {
  // The empty answer makes FinishSetup create no desktop entry.
  if (system) return {};
  const std::string home = WithoutSlash(HomeFolder());
  std::ifstream in(XdgConfigHome() + "/user-dirs.dirs");
  std::string line;
  // user-dirs.dirs holds shell assignments; only the two forms it is
  // written in are understood: "$HOME/..." and an absolute path.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (KeyOf(line) != "XDG_DESKTOP_DIR") continue;
    std::string v = ValueOf(line);
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') continue;
    v = v.substr(1, v.size() - 2);
    if (StartsWith(v, "$HOME")) {
      const std::string rest = v.substr(5);
      // For "$HOME" alone rest is empty, and the home folder itself is the desktop.
      if (rest.empty() || rest[0] == '/') return WithoutSlash(home + rest);
    } else if (!v.empty() && v[0] == '/') {
      return WithoutSlash(v);
    }
  }
  return home + "/Desktop";
}

}  // namespace ambrelet
