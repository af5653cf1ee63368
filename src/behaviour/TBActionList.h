#pragma once
// A named, ordered list of actions with its own parameter stack.

#include "project/TBWex.h"

namespace ambrelet {

class TBActionList : public TBWex {
 public:
  using TBWex::TBWex;
};

}  // namespace ambrelet
