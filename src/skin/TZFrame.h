#pragma once
// A painted child window: the control is an IImageControl port.

#include "platform/ports/Widgets.h"
#include "skin/TZPaintBox.h"

namespace ambrelet {

class TZFrame : public TZPaintBox {
 public:
  explicit TZFrame(IImageControl& control);
  IImageControl& Control() const { return control_; }

 protected:
  // Outside an update bracket: repaints, then calls OnChange.
  void NotifyChanged() override;
  // Drops the cache, resizes the buffer and clears BufferReady.
  void SizeChanged() override;

 private:
  IImageControl& control_;
};

}  // namespace ambrelet
