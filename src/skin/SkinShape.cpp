#include "skin/SkinShape.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ambrelet {

namespace {

// The first x in [x, width) whose pixel is inside (alpha > threshold) when
// want_inside, else outside; width when there is none.
inline int FindNext(const std::uint32_t* row, int x, int width, std::uint32_t threshold, bool want_inside) {
#if defined(__SSE2__)
  // Eight pixels a step; alpha values 0..255 compare safely as signed.
  const __m128i t = _mm_set1_epi32(static_cast<int>(threshold));
  const int flip = want_inside ? 0 : 0xFF;
  while (x + 8 <= width) {
    const __m128i a = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), 24);
    const __m128i b = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 4)), 24);
    const int mask = (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(a, t))) |
                      (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(b, t))) << 4)) ^
                     flip;
    if (mask) return x + __builtin_ctz(static_cast<unsigned>(mask));
    x += 8;
  }
#endif
  for (; x < width; ++x)
    if (((row[x] >> 24) > threshold) == want_inside) return x;
  return width;
}

// Appends (left, y, right, y + 1), merging it into the previous rectangle
// when that one spans the same columns on the row above.
void AppendRow(std::vector<Rect>& rects, int left, int right, int y) {
  if (left >= right) return;
  if (!rects.empty()) {
    Rect& last = rects.back();
    if (last.left == left && last.right == right && last.bottom == y) {
      last.bottom = y + 1;
      return;
    }
  }
  rects.push_back({left, y, right, y + 1});
}

}  // namespace

std::vector<Rect> RegionFromAlpha(const Bitmap32& picture, int threshold) {
  std::vector<Rect> rects;
  const int w = picture.Width(), h = picture.Height();
  if (picture.Empty()) return rects;
  // Room for the usual outline; the list grows past it when a picture has
  // more runs (a fine checkerboard of key colour).
  rects.reserve(static_cast<std::size_t>(16) * h - 2);
  const std::uint32_t t = static_cast<std::uint8_t>(threshold);
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* row = picture.Row(y);
    int x = 0;
    while (x < w) {
      const int start = FindNext(row, x, w, t, true);
      if (start >= w) break;
      const int end = FindNext(row, start + 1, w, t, false);
      rects.push_back({start, y, end, y + 1});
      x = end + 1;
    }
  }
  return rects;
}

std::vector<Rect> EllipseRegion(int width, int height) {
  std::vector<Rect> rects;
  if (width <= 0 || height <= 0) return rects;
  const double cx = width / 2.0, cy = height / 2.0;
  for (int y = 0; y < height; ++y) {
    const double dy = (y + 0.5 - cy) / cy;
    const double half = cx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
    const int left = static_cast<int>(std::lround(cx - half));
    const int right = static_cast<int>(std::lround(cx + half));
    AppendRow(rects, left, right, y);
  }
  return rects;
}

std::vector<Rect> RoundRectRegion(int width, int height, int corner_w, int corner_h) {
  std::vector<Rect> rects;
  if (width <= 0 || height <= 0) return rects;
  const double rx = std::min(corner_w, width) / 2.0, ry = std::min(corner_h, height) / 2.0;
  for (int y = 0; y < height; ++y) {
    // Distance into the corner band from the top or the bottom edge.
    const double from_edge = std::min(y + 0.5, height - (y + 0.5));
    int inset = 0;
    if (ry > 0 && from_edge < ry) {
      const double dy = (ry - from_edge) / ry;
      inset = static_cast<int>(std::lround(rx - rx * std::sqrt(std::max(0.0, 1.0 - dy * dy))));
    }
    AppendRow(rects, inset, width - inset, y);
  }
  return rects;
}

std::array<StretchPart, 9> NineParts(Size picture, Size window, const Rect& inner, bool trim_one) {
  const int gw = picture.width, gh = picture.height, w = window.width, h = window.height;
  const int l = inner.left, t = inner.top, r = inner.right, b = inner.bottom;
  const int dw = w - gw, dh = h - gh;
  // The child frame's right column and bottom row stop one pixel short.
  const int sr = trim_one ? gw - 1 : gw, dr = trim_one ? w - 1 : w;
  const int sb = trim_one ? gh - 1 : gh, db = trim_one ? h - 1 : h;
  return {{
      {{0, 0, l, t}, {0, 0, l, t}},
      {{l, 0, r, t}, {l, 0, r + dw, t}},
      {{r, 0, sr, t}, {r + dw, 0, dr, t}},
      {{0, t, l, b}, {0, t, l, b + dh}},
      {{l, t, r, b}, {l, t, r + dw, b + dh}},
      {{r, t, sr, b}, {r + dw, t, dr, b + dh}},
      {{0, b, l, sb}, {0, b + dh, l, db}},
      {{l, b, r, sb}, {l, b + dh, r + dw, db}},
      {{r, b, sr, sb}, {r + dw, b + dh, dr, db}},
  }};
}

std::optional<std::vector<Rect>> ShapeRegion(std::uint8_t shape, const Rect& client,
                                             const Bitmap32& picture, int alpha_threshold, int corner) {
  switch (shape) {
    case kShapeEllipse:
      return EllipseRegion(client.Width(), client.Height());
    case kShapeRoundRect:
      return RoundRectRegion(client.Width(), client.Height(), corner, corner);
    case kShapeNone:
      return std::nullopt;
    case kShapeAlpha:
      if (!picture.Empty()) return RegionFromAlpha(picture, alpha_threshold);
      break;
    default:
      break;
  }
  return std::vector<Rect>{client};
}

bool NinePartsCoverWindow(const std::array<StretchPart, 9>& parts, Size picture) {
  const Rect whole{0, 0, picture.width, picture.height};
  return std::all_of(parts.begin(), parts.end(), [&](const StretchPart& part) {
    if (part.dest.Empty()) return true;
    const Rect& s = part.source;
    return !s.Empty() && s.left >= whole.left && s.top >= whole.top && s.right <= whole.right &&
           s.bottom <= whole.bottom;
  });
}

}  // namespace ambrelet
