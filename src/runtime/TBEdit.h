#pragma once
// A one-line edit field or address bar.

#include "project/TBControl.h"

namespace ambrelet {

class TBEdit : public TBControl {
 public:
  using TBControl::TBControl;
};

}  // namespace ambrelet
