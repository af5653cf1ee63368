/*
 * A function-local static vector, so Register objects defined at namespace scope in other files
 * can append to it during static initialisation, before main, whatever order those files start in.
 */
#include "apps/ambrelet/Commands.h"

namespace ambrelet::cli {

std::vector<Command>& AllCommands() {
  static std::vector<Command> commands;
  return commands;
}

}  // namespace ambrelet::cli
