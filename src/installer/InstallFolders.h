#pragma once
// Where an installation puts things on a Linux desktop.

#include <functional>
#include <optional>
#include <string>

namespace ambrelet {

// Looks up an environment variable; nullopt when unset.
using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;
EnvLookup ProcessEnvironment();

// $XDG_DATA_HOME (an absolute value), else $HOME/.local/share.
std::string DataHome(const EnvLookup& env);
// The Start-menu programs folder: DataHome/applications.
std::string ProgramsMenuFolder(const EnvLookup& env);
// The desktop folder as xdg-user-dir DESKTOP answers it: XDG_DESKTOP_DIR
// from $XDG_CONFIG_HOME/user-dirs.dirs ("$HOME/..." or an absolute path),
// else $HOME/Desktop.
std::string DesktopFolder(const EnvLookup& env);
// The uninstall registry: DataHome/Ambrelets/uninstall.ini.
std::string UninstallIniPath(const EnvLookup& env);

}  // namespace ambrelet
