#pragma once
// A painted top-level window: the window is an IWindow port.

#include "platform/ports/Widgets.h"
#include "skin/TZPaintBox.h"

namespace ambrelet {

class TZForm : public TZPaintBox {
 public:
  // Client area 388 x 326 until the window says otherwise.
  explicit TZForm(IWindow& window);
  IWindow& Window() const { return window_; }

 protected:
  // Calls OnChange outside an update bracket; does not repaint.
  void NotifyChanged() override;
  void SizeChanged() override;

 private:
  IWindow& window_;
};

}  // namespace ambrelet
