#pragma once
// Text variables "<_name_>" and their expansion.

#include <functional>
#include <optional>
#include <string>

namespace ambrelet {

class TBWex;

// What the scan and list variants add to the base expansion.
struct VariableExtras {
  // The scan variant: the EventText of the scan's list.
  std::optional<std::string> scan;
  // The list variant: ParamPiece of the action's list; throws for a bad
  // number. Empty function for the other variants.
  std::function<std::string(int)> param_piece;
};

// Expands text for the object that owns it.
std::string ExpandTextVariables(const TBWex& object, const std::string& text,
                                const VariableExtras& extras);

}  // namespace ambrelet
