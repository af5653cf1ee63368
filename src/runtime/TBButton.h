#pragma once
// A picture button with four pictures and a press action.

#include "project/TBControl.h"

namespace ambrelet {

class TBButton : public TBControl {
 public:
  using TBControl::TBControl;
};

}  // namespace ambrelet
