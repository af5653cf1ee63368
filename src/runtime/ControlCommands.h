#pragma once
// The built-in commands of the visible kinds, as authors see them. The
// dispatch (TBControl::RunCommand) reads the same tables.

#include <string_view>
#include <vector>

namespace ambrelet {

struct CommandDoc {
  std::string_view target;     // "Main Dialog", "Main Web", or a kind ("Toolweb", "Panel", "Edit")
  std::string_view name;       // the Command= value
  std::string_view parameter;  // what Parameter= holds; "" when the command takes none
};

// Every built-in command, by target, in the order the dispatch tries them.
std::vector<CommandDoc> BuiltInCommands();

}  // namespace ambrelet
