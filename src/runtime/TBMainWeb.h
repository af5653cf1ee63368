#pragma once
// The main web view, standing for the host's browser.

#include "project/TBControl.h"

namespace ambrelet {

class TBMainWeb : public TBControl {
 public:
  using TBControl::TBControl;
};

}  // namespace ambrelet
