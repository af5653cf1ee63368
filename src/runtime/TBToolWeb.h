#pragma once
// An additional web view with a browser of its own.

#include "project/TBControl.h"

namespace ambrelet {

class TBToolWeb : public TBControl {
 public:
  using TBControl::TBControl;
};

}  // namespace ambrelet
