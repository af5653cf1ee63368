#pragma once
// Where an installation puts things on a Linux desktop, and where
// uninstalling looks for them (on top of base/XdgFolders); each without a
// trailing '/'.

#include <string>

namespace ambrelet {

// Where menu entries live, $XDG_DATA_HOME/applications; a program group
// is a subfolder of it.
std::string ApplicationsFolder();
// The desktop folder as xdg-user-dir DESKTOP answers it: XDG_DESKTOP_DIR
// from $XDG_CONFIG_HOME/user-dirs.dirs ("$HOME/..." or an absolute path),
// else the home folder's Desktop.
std::string DesktopFolder();
// The uninstall registry: $XDG_DATA_HOME/Ambrelets/uninstall.ini.
std::string UninstallIniPath();

}  // namespace ambrelet
