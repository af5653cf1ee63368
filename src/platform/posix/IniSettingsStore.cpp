#include "platform/posix/IniSettingsStore.h"

#include <cstdlib>

namespace ambrelet {

IniSettingsStore::IniSettingsStore() : path_(DefaultPath()) {}
IniSettingsStore::IniSettingsStore(std::string path) : path_(std::move(path)) {}

std::string IniSettingsStore::DefaultPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr ? home : "") + "/.config";
  }
  return base + "/Ambrelets/settings.ini";
}

std::optional<std::string> IniSettingsStore::Read(const std::string&, const std::string&) {
  return std::nullopt;
}

bool IniSettingsStore::Write(const std::string&, const std::string&, const std::string&) {
  return false;
}

}  // namespace ambrelet
