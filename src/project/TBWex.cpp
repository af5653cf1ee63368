#include "project/TBWex.h"

#include "base/Errors.h"
#include "project/TextVariables.h"

namespace ambrelet {

void TBWex::NextLine(const Lines& lines, std::size_t& index) {
  ++index;
  if (index >= lines.size()) throw UnclosedBlockError("end");
}

void TBWex::LoadBlock(const Lines& lines, std::size_t& index, int mode) {
  NextLine(lines, index);
  while (lines[index] != "end") {
    ReadKey(lines[index], mode);
    NextLine(lines, index);
  }
}

void TBWex::ReadKey(const std::string& /*line*/, int /*mode*/) {}

std::optional<std::string> TBWex::PropertyValue(const std::string& /*property*/) const {
  return std::nullopt;
}

std::string TBWex::ExpandVariables(const std::string& text) {
  return ExpandTextVariables(*this, text, VariableExtras{});
}

}  // namespace ambrelet
