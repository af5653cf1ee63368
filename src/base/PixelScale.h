#pragma once
// Pictures on screens that show each logical pixel as scale × scale device
// pixels. A skin is enlarged by repeating pixels, never by filtering: a
// filter would mix the key colour of a cut-out into the edge pixels that
// stay visible, and the outline (enlarged the same way by the toolkit)
// would no longer match the picture.

#include <cstddef>
#include <cstdint>

#include "platform/ports/Geometry.h"

namespace ambrelet {

class Bitmap32;

// Copies part (in picture pixels, clipped to the picture) of picture into
// dest, an image scale times as large with dest_stride bytes per row: each
// picture pixel becomes a scale × scale block at scale times its position.
// The part of dest that was written, in device pixels.
Rect EnlargePart(const Bitmap32& picture, const Rect& part, int scale, std::uint8_t* dest, std::size_t dest_stride);

}  // namespace ambrelet
