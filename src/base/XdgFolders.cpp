/*
 * Derives the user's home folder, the XDG data and config folders and the XDG data search list
 * from the environment. Where a variable does not serve, it falls back to the password database or
 * to fixed defaults, and it removes trailing slashes from the results.
 */
#include "base/XdgFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace ambrelet {

namespace {

std::string WithoutTrailingSlashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string XdgFolder(const char* variable, const char* below_home) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return WithoutTrailingSlashes(value);
  return WithoutTrailingSlashes(HomeFolder()) + "/" + below_home;
}

}  // namespace

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return home;
  if (const passwd* pw = ::getpwuid(::getuid())) return pw->pw_dir;
  return {};
}

std::string XdgDataHome() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

std::string XdgConfigHome() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::vector<std::string> XdgDataDirs() {
  const char* value = std::getenv("XDG_DATA_DIRS");
  const std::string dirs =
      value != nullptr && value[0] != '\0' ? value : "/usr/local/share:/usr/share";
  std::vector<std::string> result;
  std::size_t pos = 0;
  while (pos <= dirs.size()) {
    auto next = dirs.find(':', pos);
    if (next == std::string::npos) next = dirs.size();
    const std::string dir = dirs.substr(pos, next - pos);
    // Relative entries are dropped, so a set value holding only relative entries gives an empty
    // list; the defaults apply only when the variable is unset or empty.
    if (!dir.empty() && dir[0] == '/') result.push_back(WithoutTrailingSlashes(dir));
    pos = next + 1;
  }
  return result;
}

}  // namespace ambrelet
