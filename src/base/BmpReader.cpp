/*
 * ReadPlainBmp checks the file header and info header, derives the palette and the padded row
 * stride, and confirms that every byte it will read lies inside data. Only then does it decode the
 * rows into a local Bitmap32, and out is assigned only after every row succeeds. The helpers read
 * little-endian fields and turn stored blue, green, red bytes into an opaque ARGB pixel.
 */
#include "base/BmpReader.h"

#include <cstdint>

namespace ambrelet {

namespace {

std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Byte order in the file is blue, green, red. Alpha is forced to 255 and any fourth byte is
// ignored.
std::uint32_t Bgr(const std::uint8_t* p) {
  return 0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

constexpr std::size_t kFileHeader = 14;

}  // namespace

bool ReadPlainBmp(const std::uint8_t* data, std::size_t size, int max_side, Bitmap32& out) {
  // The 14-byte file header plus a 40-byte info header must be present, which covers every fixed
  // field read below (the last is at offset 46).
  if (size < kFileHeader + 40 || data[0] != 'B' || data[1] != 'M') return false;
  const std::uint32_t pixels_at = U32(data + 10);
  const std::uint32_t header = U32(data + 14);
  // The Windows info header and its longer versions; OS/2 headers are rare
  // enough to leave to the general decoder.
  if (header != 40 && header != 52 && header != 56 && header != 108 && header != 124) return false;
  const auto width = static_cast<std::int32_t>(U32(data + 18));
  const auto stored_height = static_cast<std::int32_t>(U32(data + 22));
  const std::uint16_t planes = U16(data + 26);
  const std::uint16_t bits = U16(data + 28);
  const std::uint32_t compression = U32(data + 30);
  const std::uint32_t colours_used = U32(data + 46);
  if (planes != 1 || compression != 0) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  // INT32_MIN is refused because its negation would overflow. A negative height marks rows stored
  // top-down.
  if (width <= 0 || stored_height == 0 || stored_height == INT32_MIN) return false;
  const bool top_down = stored_height < 0;
  const std::int32_t height = top_down ? -stored_height : stored_height;
  if (width > max_side || height > max_side) return false;

  std::uint32_t palette[256];
  std::uint32_t colours = 0;
  if (bits <= 8) {
    const std::uint32_t most = 1u << bits;
    // Zero colours in the header means a full palette. For example, 4 bits gives 16 entries.
    colours = colours_used == 0 ? most : colours_used;
    if (colours > most) return false;
    // The palette starts right after the info header.
    const std::uint64_t palette_at = kFileHeader + header;
    if (palette_at + std::uint64_t{colours} * 4 > size) return false;
    for (std::uint32_t i = 0; i < colours; ++i) palette[i] = Bgr(data + palette_at + 4 * i);
  }
  // Pixels that would overlap the headers or the palette: a damaged file,
  // left to the general decoder to judge as before.
  if (std::uint64_t{pixels_at} < kFileHeader + header + std::uint64_t{colours} * 4) return false;
  // Rows are padded to four bytes. Example: width 5 at 24 bits gives (120 + 31) / 32 * 4 = 16
  // bytes.
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
  // The 64-bit product cannot overflow, so this one test bounds every row read below.
  if (std::uint64_t{pixels_at} + stride * static_cast<std::uint64_t>(height) > size) return false;

  Bitmap32 picture;
  picture.SetSizeToOverwrite(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    // A bottom-up file stores the last row first, so y = 0 reads stored row height - 1.
    const std::uint8_t* in = data + pixels_at + stride * static_cast<std::uint64_t>(top_down ? y : height - 1 - y);
    std::uint32_t* row = picture.Row(y);
    switch (bits) {
      case 32:
        for (std::int32_t x = 0; x < width; ++x) row[x] = Bgr(in + 4 * x);
        break;
      case 24:
        for (std::int32_t x = 0; x < width; ++x) row[x] = Bgr(in + 3 * x);
        break;
      default: {
        const int per_byte = 8 / bits;
        const unsigned mask = (1u << bits) - 1;
        for (std::int32_t x = 0; x < width; ++x) {
          // The leftmost pixel sits in the high bits of its byte. At 4 bits, x = 0 shifts by 4 and
          // x = 1 by 0. At 1 bit, x = 0 shifts by 7.
          const int shift = 8 - bits * (1 + x % per_byte);
          const unsigned index = (in[x / per_byte] >> shift) & mask;
          // An index past a short palette: the general decoder decides.
          if (index >= colours) return false;
          row[x] = palette[index];
        }
      }
    }
  }
  out = picture;
  return true;
}

}  // namespace ambrelet
