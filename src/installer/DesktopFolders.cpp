#include "installer/DesktopFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace ambrelet {

namespace {

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string Home() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return WithoutTrailingSlash(home);
  if (const passwd* pw = getpwuid(getuid())) return WithoutTrailingSlash(pw->pw_dir);
  return "/";
}

// An environment folder counts only when absolute, as the XDG rules say.
std::string AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

std::string ConfigHomeFolder() {
  const std::string xdg = AbsoluteEnv("XDG_CONFIG_HOME");
  return xdg.empty() ? Home() + "/.config" : WithoutTrailingSlash(xdg);
}

}  // namespace

std::string DataHomeFolder() {
  const std::string xdg = AbsoluteEnv("XDG_DATA_HOME");
  return xdg.empty() ? Home() + "/.local/share" : WithoutTrailingSlash(xdg);
}

std::string ApplicationsFolder() { return DataHomeFolder() + "/applications"; }

std::string DesktopFolder() {
  // user-dirs.dirs holds shell assignments; only the two forms it is
  // written in are understood: "$HOME/..." and an absolute path.
  std::ifstream dirs(ConfigHomeFolder() + "/user-dirs.dirs");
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

std::string UninstallIniPath() { return DataHomeFolder() + "/Ambrelets/uninstall.ini"; }

}  // namespace ambrelet
