#pragma once
// Where an anchored child control goes when its parent is resized: an
// anchored edge keeps its distance to the same edge of the parent; a
// control anchored on neither side of an axis keeps its position at the
// same fraction of the parent's size.

#include <cmath>

#include "platform/ports/Geometry.h"

namespace ambrelet {

// placed: the bounds as last set, when the parent had the size then.
inline Rect AnchoredBounds(const Rect& placed, Size then, Size now, Anchors anchors) {
  auto axis = [](int pos, int extent, int parent_then, int parent_now, bool near, bool far,
                 int& out_pos, int& out_extent) {
    const int delta = parent_now - parent_then;
    out_pos = pos;
    out_extent = extent;
    if (near && far) {
      out_extent = extent + delta;
    } else if (far) {
      out_pos = pos + delta;
    } else if (!near && parent_then > 0) {
      out_pos = static_cast<int>(std::nearbyint(static_cast<double>(pos) * parent_now / parent_then));
    }
    if (out_extent < 0) out_extent = 0;
  };
  int x, w, y, h;
  axis(placed.left, placed.Width(), then.width, now.width, anchors & kAnchorLeft,
       anchors & kAnchorRight, x, w);
  axis(placed.top, placed.Height(), then.height, now.height, anchors & kAnchorTop,
       anchors & kAnchorBottom, y, h);
  return Rect::FromBounds(x, y, w, h);
}

}  // namespace ambrelet
