#pragma once
// What "ambrelet check" says about a setup description beyond reading it:
// names that find no file, values the installer cannot use.

#include <string>
#include <vector>

#include "installer/SetupDescription.h"

namespace ambrelet {

struct SetupWarning {
  int line = 0;  // 1-based; 0 for the whole file
  std::string message;
};

// Reads file (throwing ProjectError as the installer would) and checks it
// against the files in its own folder, which stands for the installer's
// working folder.
std::vector<SetupWarning> CheckSetupDescription(const std::string& file, SetupDescription& out);

}  // namespace ambrelet
