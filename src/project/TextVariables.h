#pragma once
// Text variables "<_name_>" and their expansion.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <string>

namespace ambrelet {

class TBWex;

// What the scan and list variants add to the base expansion.
struct VariableExtras {
  // The scan variant: the EventText of the scan's list.
  std::optional<std::string> scan;
  // The list variant: ParamPiece of the action's list. Empty function for
  // the other variants. The expansion checks the number before calling it:
  // a name whose number is not an integer or is negative throws Error.
  std::function<std::string(int)> param_piece;
};

// The bound on the work of one expansion. A value may hold a variable
// again (a global that names itself, an edit field showing a reference to
// itself), so the loop could run without end. One call makes at most
// kMaxSubstitutions substitutions and never lets the result grow more than
// kMaxExpandedLength bytes beyond the length of the text it was given.
// When either bound is reached the expansion stops and returns the result
// as it stands: the substitutions made so far, and the next variable still
// in place, marks included.
inline constexpr int kMaxSubstitutions = 1000;
inline constexpr std::size_t kMaxExpandedLength = 1 << 20;

// The names the expansion gives a value of its own, whatever the global
// variables are: scan, state, currentdir and param<N> (spelt in any case).
std::span<const std::string_view> BuiltInVariableNames();
bool IsBuiltInVariable(std::string_view name);

// Expands text for the object that owns it.
std::string ExpandTextVariables(const TBWex& object, const std::string& text,
                                const VariableExtras& extras);

// The value of an object property variable ("<_Name.property_>"): "text"
// of an edit field or a label, "url" of a web view; nullopt for every other
// combination. The property name is compared ignoring case.
std::optional<std::string> ObjectPropertyValue(const TBWex& object, const std::string& property);

}  // namespace ambrelet
