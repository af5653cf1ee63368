#pragma once
// The scan list of a web view.

#include "project/TBWex.h"

namespace ambrelet {

class TBHooks : public TBWex {
 public:
  using TBWex::TBWex;
};

}  // namespace ambrelet
