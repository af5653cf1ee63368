#pragma once
// A label: a line of text on a window.

#include "project/TBControl.h"

namespace ambrelet {

class TBLabel : public TBControl {
 public:
  using TBControl::TBControl;
};

}  // namespace ambrelet
