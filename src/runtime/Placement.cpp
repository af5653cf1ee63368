/*
 * Places a visible object on one axis after a state, rounds the proportional case with halves
 * going to the even neighbour, and turns an Alignment text into anchor bits. Each axis is placed
 * on its own by PlaceOnAxis, which calls RoundToEven only when the control is anchored on neither
 * edge.
 */
#include "runtime/Placement.h"

#include <cmath>

#include "base/Text.h"

namespace ambrelet {

int RoundToEven(double value) {
  const double floor = std::floor(value);
  const double diff = value - floor;
  double result = floor;
  // Worked values: 2.5 has floor 2, which is even, so it stays 2. 3.5 has floor 3, which is odd,
  // so it becomes 4. 2.6 has a diff above one half, so it becomes 3.
  if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0.0)) result = floor + 1.0;
  return static_cast<int>(result);
}

AxisPlacement PlaceOnAxis(bool near, bool far, int pos, int size, int delta, int designed_extent,
                          int host_extent) {
  // Anchored on both edges, the position stays and the size grows or shrinks by delta.
  if (near && far) return {pos, size + delta};
  if (near) return {pos, size};
  if (far) return {pos + delta, size};
  // Proportional. Without a designed extent there is no fraction to keep,
  // so the designed position stays.
  if (designed_extent == 0) return {pos, size};
  // Example: pos 100 in a designed extent of 400 is a fraction of 0.25, so on a host of 600 it
  // lands at 150.
  const double fraction = static_cast<double>(pos) / static_cast<double>(designed_extent);
  return {RoundToEven(fraction * static_cast<double>(host_extent)), size};
}

Anchors AnchorsFromAlignment(const std::string& text) {
  Anchors anchors = 0;
  if (Contains(text, "left")) anchors |= kAnchorLeft;
  if (Contains(text, "top")) anchors |= kAnchorTop;
  if (Contains(text, "right")) anchors |= kAnchorRight;
  if (Contains(text, "bottom")) anchors |= kAnchorBottom;
  return anchors;
}

}  // namespace ambrelet
