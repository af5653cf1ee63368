#include "behaviour/TBState.h"

#include "base/Errors.h"

namespace ambrelet {

void TBState::LoadBlock(const Lines& lines, std::size_t& index, int /*mode*/) {
  // The body ends only at "endState"; the "end" lines of the blocks it
  // holds are stored like any other line.
  for (++index; index < lines.size(); ++index) {
    if (lines[index] == "endState") return;
    Lines_.push_back(lines[index]);
  }
  throw UnclosedBlockError("endState");
}

}  // namespace ambrelet
