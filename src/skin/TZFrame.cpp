#include "skin/TZFrame.h"

namespace ambrelet {

TZFrame::TZFrame(IImageControl& control) : TZPaintBox(control, control), control_(control) {}

void TZFrame::NotifyChanged() {
  if (update_count_ != 0) return;
  Invalidate();
  if (OnChange) OnChange();
}

void TZFrame::SizeChanged() {
  DropCache();
  // The back buffer follows the size when painting: a frame that is
  // resized many times while loading allocates it once, if ever shown.
  buffer_ready_ = false;
}

}  // namespace ambrelet
