#pragma once
// Where an installation puts things on a Linux desktop.

#include <string>

namespace ambrelet {

// The Start-menu programs folder: $XDG_DATA_HOME/applications.
std::string ProgramsMenuFolder();
// The desktop folder as xdg-user-dir DESKTOP answers it: XDG_DESKTOP_DIR
// from $XDG_CONFIG_HOME/user-dirs.dirs ("$HOME/..." or an absolute path),
// else the home folder's Desktop.
std::string DesktopFolder();
// The uninstall registry: $XDG_DATA_HOME/Ambrelets/uninstall.ini.
std::string UninstallIniPath();

}  // namespace ambrelet
