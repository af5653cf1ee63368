#include "installer/InstallFolders.h"

#include <cstdlib>
#include <fstream>

#include "project/Text.h"

namespace ambrelet {
namespace {

std::string Home(const EnvLookup& env) {
  auto home = env("HOME");
  return home && !home->empty() ? *home : std::string("/");
}

std::string WithoutSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// XDG base folders count only when absolute.
std::optional<std::string> AbsoluteVar(const EnvLookup& env, const std::string& name) {
  auto v = env(name);
  if (v && !v->empty() && (*v)[0] == '/') return WithoutSlash(*v);
  return std::nullopt;
}

}  // namespace

EnvLookup ProcessEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* v = std::getenv(name.c_str());
    if (v == nullptr) return std::nullopt;
    return std::string(v);
  };
}

std::string DataHome(const EnvLookup& env) {
  if (auto v = AbsoluteVar(env, "XDG_DATA_HOME")) return *v;
  return WithoutSlash(Home(env)) + "/.local/share";
}

std::string ProgramsMenuFolder(const EnvLookup& env) { return DataHome(env) + "/applications"; }

std::string UninstallIniPath(const EnvLookup& env) { return DataHome(env) + "/Ambrelets/uninstall.ini"; }

std::string DesktopFolder(const EnvLookup& env) {
  const std::string home = WithoutSlash(Home(env));
  const std::string config = AbsoluteVar(env, "XDG_CONFIG_HOME").value_or(home + "/.config");
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (KeyOf(line) != "XDG_DESKTOP_DIR") continue;
    std::string v = ValueOf(line);
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') continue;
    v = v.substr(1, v.size() - 2);
    if (StartsWith(v, "$HOME")) {
      const std::string rest = v.substr(5);
      // "$HOME/" alone means the home folder itself, which xdg-user-dir
      // answers as it is.
      if (rest.empty() || rest[0] == '/') return WithoutSlash(home + rest);
    } else if (!v.empty() && v[0] == '/') {
      return WithoutSlash(v);
    }
  }
  return home + "/Desktop";
}

}  // namespace ambrelet
