#pragma once
// Skins are drawn in uncompressed Windows bitmaps. Reading them here takes
// a tenth of the time a general picture library needs (its module search,
// its incremental loader and a conversion pass), and a project's pictures
// are all read before its first window shows.

#include <cstddef>
#include <cstdint>

#include "base/Bitmap32.h"

namespace ambrelet {

// Reads an uncompressed bitmap of 1, 4 or 8 bits with a palette, or of 24
// or 32 bits, into opaque pixels (alpha 255; a fourth byte is not alpha in
// this format). False for anything else, a picture wider or higher than
// max_side, or bytes that end before the picture does: the caller hands
// those to its general decoder. out is only written on success.
bool ReadPlainBmp(const std::uint8_t* data, std::size_t size, int max_side, Bitmap32& out);

}  // namespace ambrelet
