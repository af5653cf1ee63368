#include "behaviour/TBAction.h"

#include "base/Text.h"

namespace ambrelet {

void TBAction::ReadKey(const std::string& line, int /*mode*/) {
  const std::string key = KeyOf(line);
  if (key == "Target") Target = ValueOf(line);
  if (key == "Command") Command = ValueOf(line);
  if (key == "Parameter") Parameter = ValueOf(line);
}

}  // namespace ambrelet
