#pragma once
// The settings store of a desktop user: one INI file,
// $XDG_CONFIG_HOME/Ambrelets/settings.ini (default ~/.config), with one
// section per program file name and one value per name. The file is
// written whole and atomically (temporary file, then rename), so a failed
// save leaves the previous file as it was.

#include <optional>
#include <string>
#include <vector>

#include "platform/ports/Services.h"

namespace ambrelet {

class IniSettingsStore : public ISettingsStore {
 public:
  // The folder and file name from the environment.
  IniSettingsStore();
  // An explicit file (tests, other tools).
  explicit IniSettingsStore(std::string path);

  std::optional<std::string> Read(const std::string& section, const std::string& name) override;
  bool Write(const std::string& section, const std::string& name, const std::string& value) override;
  std::vector<std::string> Sections() override;
  // A file that cannot be read is left as it is.
  bool RemoveSection(const std::string& section) override;

  const std::string& Path() const { return path_; }

  // $XDG_CONFIG_HOME/Ambrelets/settings.ini, else $HOME/.config/...
  static std::string DefaultPath();

 private:
  std::string path_;
};

}  // namespace ambrelet
