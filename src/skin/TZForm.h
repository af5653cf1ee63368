#pragma once
// A painted top-level window: the window is an IWindow port.

#include "platform/ports/Widgets.h"
#include "skin/TZPaintBox.h"

namespace ambrelet {

class TZForm : public TZPaintBox {
 public:
  // The client area is the window's size as the port reports it.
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
