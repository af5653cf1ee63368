/*
 * Enlarges a rectangle of a 32-bit picture into a larger buffer by repeating pixels. Each source
 * row is written once, widened pixel by pixel, and the other scale - 1 rows of its block are
 * copied from it with memcpy.
 */
#include "base/PixelScale.h"

#include <algorithm>
#include <cstring>

#include "base/Bitmap32.h"

namespace ambrelet {

Rect EnlargePart(const Bitmap32& picture, const Rect& part, int scale, std::uint8_t* dest, std::size_t dest_stride) {
  // Clipping comes first; a part lying wholly outside the picture, a scale below 1 or a null dest
  // writes nothing and answers an empty Rect.
  const Rect r{std::max(part.left, 0), std::max(part.top, 0), std::min(part.right, picture.Width()),
               std::min(part.bottom, picture.Height())};
  if (r.Empty() || scale < 1 || !dest) return {};
  const std::size_t run = static_cast<std::size_t>(r.Width()) * scale * 4;
  for (int y = r.top; y < r.bottom; ++y) {
    const std::uint32_t* from = picture.Row(y) + r.left;
    auto* first = reinterpret_cast<std::uint32_t*>(dest + static_cast<std::size_t>(y) * scale * dest_stride) +
                  static_cast<std::size_t>(r.left) * scale;
    if (scale == 1) {
      std::memcpy(first, from, run);
      continue;
    }
    std::uint32_t* to = first;
    for (int x = r.left; x < r.right; ++x) to = std::fill_n(to, scale, *from++);
    // The other rows of the block are copies of the first.
    for (int k = 1; k < scale; ++k) std::memcpy(reinterpret_cast<std::uint8_t*>(first) + k * dest_stride, first, run);
  }
  // With scale 2 and part {1,1,3,2}, the answer is the device rectangle {2,2,6,4}.
  return {r.left * scale, r.top * scale, r.right * scale, r.bottom * scale};
}

}  // namespace ambrelet
