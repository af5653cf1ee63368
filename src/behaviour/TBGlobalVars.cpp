/*
 * Stores every line of the block unchanged, and FindVar scans them in file order for the first
 * whose text before "=" equals the name exactly.
 */
#include "behaviour/TBGlobalVars.h"

#include "base/Text.h"

namespace ambrelet {

void TBGlobalVars::ReadKey(const std::string& line, int /*mode*/) { Lines_.push_back(line); }

std::optional<std::string> TBGlobalVars::FindVar(const std::string& name) const {
  for (const auto& line : Lines_) {
    const auto pos = line.find('=');
    const std::string_view key =
        pos == std::string::npos ? std::string_view() : std::string_view(line).substr(0, pos);
    if (key == name) return ValueOf(line);
  }
  return std::nullopt;
}

}  // namespace ambrelet
