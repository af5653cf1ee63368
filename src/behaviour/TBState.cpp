#include "behaviour/TBState.h"

namespace ambrelet {

void TBState::LoadBlock(const Lines& lines, std::size_t& index, int /*mode*/) {
  NextLine(lines, index);
  while (lines[index] != "endState") {
    Lines_.push_back(lines[index]);
    NextLine(lines, index);
  }
}

}  // namespace ambrelet
