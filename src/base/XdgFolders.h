#pragma once
// The user's folders after the XDG base directory rules.

#include <string>
#include <vector>

namespace ambrelet {

// The user's home folder: $HOME, else the password database's entry.
std::string HomeFolder();
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share; without
// a trailing '/'. A relative value is invalid and ignored.
std::string XdgDataHome();
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::string XdgConfigHome();
// The absolute entries of $XDG_DATA_DIRS, else /usr/local/share and
// /usr/share when it is unset or empty.
std::vector<std::string> XdgDataDirs();

}  // namespace ambrelet
