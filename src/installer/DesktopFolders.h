#pragma once
// The current user's folders that installing and uninstalling touch, as
// the XDG base-directory and user-directory rules name them (on top of
// base/XdgFolders). Each answers a path without a trailing '/'.

#include <string>

namespace ambrelet {

// Where menu entries live; a program group is a subfolder of it.
std::string ApplicationsFolder();
// XDG_DESKTOP_DIR from user-dirs.dirs ("xdg-user-dir DESKTOP"), else
// ~/Desktop.
std::string DesktopFolder();
// The uninstall entries of installed Ambrelets, one section per title.
std::string UninstallIniPath();

}  // namespace ambrelet
