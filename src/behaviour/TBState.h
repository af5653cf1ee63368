#pragma once
// A state: a named piece of project text, re-read onto the existing objects
// when the state is applied.

#include <utility>

#include "project/TBWex.h"

namespace ambrelet {

class TBState : public TBWex {
 public:
  using TBWex::TBWex;

  // The state's body: the lines between its name and its "endState",
  // unchanged.
  void SetLines(Lines lines) { Lines_ = std::move(lines); }

  const Lines& GetLines() const { return Lines_; }

 private:
  Lines Lines_;
};

}  // namespace ambrelet
