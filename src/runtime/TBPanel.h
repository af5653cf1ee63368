#pragma once
// A panel: an additional skinned window.

#include "project/TBControl.h"

namespace ambrelet {

class TBPanel : public TBControl {
 public:
  using TBControl::TBControl;
};

}  // namespace ambrelet
