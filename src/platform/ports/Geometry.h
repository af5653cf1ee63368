#pragma once
// Plain value types shared by the core and every adapter.

#include <cstdint>

namespace ambrelet {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// Right and bottom edges are exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  static Rect FromBounds(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const Rect&) const = default;
};

// Anchors of a child control: an anchored edge keeps its distance to the
// same edge of the parent when the parent is resized.
enum Anchor : unsigned {
  kAnchorLeft = 1,
  kAnchorTop = 2,
  kAnchorRight = 4,
  kAnchorBottom = 8,
};
using Anchors = unsigned;
inline constexpr Anchors kDefaultAnchors = kAnchorLeft | kAnchorTop;

enum class MouseButton { Left, Right, Middle };

enum ShiftFlag : unsigned {
  kShiftShift = 1,
  kShiftAlt = 2,
  kShiftCtrl = 4,
  kShiftLeft = 8,
  kShiftRight = 16,
  kShiftMiddle = 32,
};
using ShiftState = unsigned;

// A colour as project files write it: red in bits 0..7, green 8..15,
// blue 16..23.
using Colour = std::uint32_t;

enum class WindowState { Normal, Minimized, Maximized };

}  // namespace ambrelet
