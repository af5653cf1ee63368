/*
 * Default behaviour of a project object: it ignores key lines, answers no property, and expands
 * text without scan or list extras.
 */
#include "project/TBWex.h"

#include "project/TextVariables.h"

namespace ambrelet {

void TBWex::ReadKey(const std::string& /*line*/, int /*mode*/) {}

std::optional<std::string> TBWex::PropertyValue(const std::string& /*property*/) const {
  return std::nullopt;
}

std::string TBWex::ExpandVariables(const std::string& text) {
  return ExpandTextVariables(*this, text, VariableExtras{});
}

}  // namespace ambrelet
