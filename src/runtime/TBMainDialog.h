#pragma once
// The main dialog: the settings of the host window.

#include "project/TBControl.h"

namespace ambrelet {

class TBMainDialog : public TBControl {
 public:
  using TBControl::TBControl;
};

}  // namespace ambrelet
