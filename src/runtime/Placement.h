#pragma once
// The placement arithmetic of visible objects after a state: anchored
// edges keep their designed distance, the far edge moves by how much the
// host window is larger than its skin picture, and a control anchored on
// neither side keeps its position at the same fraction of the host size.

#include <string>

#include "platform/ports/Geometry.h"

namespace ambrelet {

struct AxisPlacement {
  int pos = 0;
  int size = 0;
  bool operator==(const AxisPlacement&) const = default;
};

// One axis. near/far: anchored at the left (top) and right (bottom) edge;
// delta: host size minus skin picture size; designed_extent: the main
// dialog's Width (Height) key; host_extent: the host window's size.
// With designed_extent 0 the proportional case keeps pos as designed.
AxisPlacement PlaceOnAxis(bool near, bool far, int pos, int size, int delta, int designed_extent,
                          int host_extent);

// Nearest integer, halves to the even neighbour.
int RoundToEven(double value);

// Anchors from an Alignment text: "left", "top", "right", "bottom"
// contained anywhere (case-sensitive); a word not contained clears its
// anchor.
Anchors AnchorsFromAlignment(const std::string& text);

}  // namespace ambrelet
