#pragma once
// Where an installation puts things on a Linux desktop, and where
// uninstalling looks for them (on top of base/XdgFolders); each without a
// trailing '/'. Run as root, an installation is the system's: everything
// goes to the system's folders and nothing into a home, whatever HOME
// and the XDG variables say (sudo -E keeps a user's).

#include <string>

namespace ambrelet {

// True when run as root.
bool SystemInstall();

// Where menu entries live: $XDG_DATA_HOME/applications, for root
// /usr/local/share/applications; a program group is a subfolder of it.
std::string ApplicationsFolder(bool system = SystemInstall());
// The desktop folder as xdg-user-dir DESKTOP answers it: XDG_DESKTOP_DIR
// from $XDG_CONFIG_HOME/user-dirs.dirs ("$HOME/..." or an absolute path),
// else the home folder's Desktop. Empty for root: a desktop is a user's.
std::string DesktopFolder(bool system = SystemInstall());
// The uninstall registry: $XDG_DATA_HOME/Ambrelets/uninstall.ini, for
// root /usr/local/share/Ambrelets/uninstall.ini.
std::string UninstallIniPath(bool system = SystemInstall());
// The XDG menu merge folder that makes a program group a submenu:
// $XDG_CONFIG_HOME/menus/applications-merged, for root
// /etc/xdg/menus/applications-merged.
std::string MenuMergeFolder(bool system = SystemInstall());
// Where a submenu's .directory entry goes: $XDG_DATA_HOME/desktop-directories,
// for root /usr/local/share/desktop-directories.
std::string DirectoryEntriesFolder(bool system = SystemInstall());
// The hicolor icon theme: $XDG_DATA_HOME/icons/hicolor, for root
// /usr/local/share/icons/hicolor.
std::string IconThemeFolder(bool system = SystemInstall());

}  // namespace ambrelet
