#pragma once
// The pointer position and the size of the screen.

#include "platform/ports/Services.h"

namespace ambrelet::gtk {

class GtkScreen : public IScreen {
 public:
  Point PointerPosition() const override;
  Size ScreenSize() const override;
};

}  // namespace ambrelet::gtk
