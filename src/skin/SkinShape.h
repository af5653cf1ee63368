#pragma once
// Pure geometry of skinned windows: outlines as rectangle lists and the
// nine parts of a stretched skin.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ports/Geometry.h"
#include "base/Bitmap32.h"

namespace ambrelet {

// One rectangle (x0, y, x1, y + 1) per run of pixels whose alpha is
// greater than threshold (compared as unsigned bytes), row by row.
std::vector<Rect> RegionFromAlpha(const Bitmap32& picture, int threshold);

// The ellipse inscribed in (0, 0, w, h), as rows of rectangles.
std::vector<Rect> EllipseRegion(int width, int height);
// (0, 0, w, h) with corners rounded by an ellipse of corner_w x corner_h.
std::vector<Rect> RoundRectRegion(int width, int height, int corner_w, int corner_h);

struct StretchPart {
  Rect source;
  Rect dest;
};
// The nine parts of a picture of picture size stretched into a window of
// window size, keeping everything outside inner. trim_one makes the right
// column and bottom row stop one pixel short (the child frame's way).
std::array<StretchPart, 9> NineParts(Size picture, Size window, const Rect& inner, bool trim_one);
// True when drawing parts (made without trim_one) paints every pixel of
// the window: each part that has a destination takes it from a non-empty
// source inside the picture.
bool NinePartsCoverWindow(const std::array<StretchPart, 9>& parts, Size picture);

// Window outline shapes.
enum : std::uint8_t {
  kShapeRect = 0,
  kShapeEllipse = 1,
  kShapeRoundRect = 2,
  kShapeNone = 3,
  kShapeAlpha = 4,
};

// The outline of a skinned surface of the client area for shape: nullopt
// for kShapeNone (no outline), the ellipse, the rectangle rounded by corner,
// the alpha outline of picture (the whole area while it is empty), or the
// whole area.
std::optional<std::vector<Rect>> ShapeRegion(std::uint8_t shape, const Rect& client,
                                             const Bitmap32& picture, int alpha_threshold, int corner);

}  // namespace ambrelet
