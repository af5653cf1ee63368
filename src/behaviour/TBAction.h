#pragma once
// An action: a target, a command and a parameter, carried out by Execute.

#include "project/TBWex.h"

namespace ambrelet {

class TBAction : public TBWex {
 public:
  using TBWex::TBWex;
};

}  // namespace ambrelet
