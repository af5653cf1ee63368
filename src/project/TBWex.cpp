#include "project/TBWex.h"

#include "project/Errors.h"
#include "project/TextVariables.h"

namespace ambrelet {

void TBWex::NextLine(const Lines& lines, std::size_t& index) {
  ++index;
  if (index >= lines.size()) throw Error("the block is not closed: the file ends before its \"end\" line");
}

void TBWex::LoadBlock(const Lines& lines, std::size_t& index, int mode) {
  NextLine(lines, index);
  while (lines[index] != "end") {
    ReadKey(lines[index], mode);
    NextLine(lines, index);
  }
}

void TBWex::ReadKey(const std::string& /*line*/, int /*mode*/) {}

std::string TBWex::ExpandVariables(const std::string& text) {
  return ExpandTextVariables(*this, text, VariableExtras{});
}

}  // namespace ambrelet
