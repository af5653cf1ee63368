/*
 * Places a control designed at a given row in the host window as the window is now sized.
 */
#include "runtime/TBVisual.h"

#include "runtime/Placement.h"
#include "runtime/TBMainDialog.h"

namespace ambrelet {

TBVisual::Row TBVisual::PlaceRow(Anchors anchors, int left, int top, int width) const {
  const Size delta = host_.SkinDelta();
  const Rect window = host_.Window().GetBounds();
  const AxisPlacement x = PlaceOnAxis(anchors & kAnchorLeft, anchors & kAnchorRight, left, width,
                                      delta.width, host_.MainDialog().Width, window.Width());
  // Example: with a height delta of 50, a control at top 400 that is not top-anchored moves to
  // 450.
  return {x.pos, (anchors & kAnchorTop) ? top : top + delta.height, x.size};
}

}  // namespace ambrelet
