#pragma once
// A project folder in a private temporary directory, and a host that loads
// it on the fake platform.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/fake/FakePlatform.h"
#include "project/ProjectFile.h"
#include "runtime/TQXBuilder.h"
#include "support/TempFolder.h"

namespace ambrelet::test {

using testsupport::TempFolder;

// Joins lines with CR LF, as the authoring tool writes them.
inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// A project folder holding Config.WEX, and a host that loaded it.
struct LoadedProject {
  explicit LoadedProject(const std::string& config_bytes) {
    folder.Write("Config.WEX", config_bytes);
    HostOptions options;
    options.base_folder = folder.Path();
    host = std::make_unique<TQXBuilder>(platform, options);
  }
  // Lines in UTF-8, stored as the authoring tool stores them (Windows-1252).
  explicit LoadedProject(const std::vector<std::string>& lines)
      : LoadedProject(EncodeProjectBytes(lines, false, "Config.WEX")) {}

  TempFolder folder;
  fake::FakePlatform platform;
  std::unique_ptr<TQXBuilder> host;
};

}  // namespace ambrelet::test
