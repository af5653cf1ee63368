#pragma once
// The current user's folders that installing and uninstalling touch, as
// the XDG base-directory and user-directory rules name them. Each answers
// a path without a trailing '/'.

#include <string>

namespace ambrelet {

// $XDG_DATA_HOME when absolute, else ~/.local/share.
std::string DataHomeFolder();
// Where menu entries live; a program group is a subfolder of it.
std::string ApplicationsFolder();
// XDG_DESKTOP_DIR from user-dirs.dirs ("xdg-user-dir DESKTOP"), else
// ~/Desktop.
std::string DesktopFolder();
// The uninstall entries of installed Ambrelets, one section per title.
std::string UninstallIniPath();

}  // namespace ambrelet
