#pragma once
// A state: a named piece of project text, re-read onto the existing objects
// when the state is applied.

#include "project/TBWex.h"

namespace ambrelet {

class TBState : public TBWex {
 public:
  using TBWex::TBWex;

  // State rule: index is on the name line; stores every following line
  // unchanged up to the line that is exactly "endState" (not stored) and
  // leaves index there.
  void LoadBlock(const Lines& lines, std::size_t& index, int mode) override;

  const Lines& GetLines() const { return Lines_; }

 private:
  Lines Lines_;
};

}  // namespace ambrelet
