#pragma once
// Windows bitmaps of every kind a skin reader meets, made byte by byte so
// that a test can also make the ones our own writer never writes.

#include <cstdint>
#include <string>
#include <vector>

namespace ambrelet::test {

struct BmpSpec {
  int bits = 24;
  int width = 3;
  int height = 2;  // negative: rows stored top-down
  std::uint32_t header = 40;
  std::uint32_t compression = 0;
  std::uint16_t planes = 1;
  std::vector<std::uint32_t> palette;  // 0xRRGGBB; its size goes into the colours-used field
  bool count_palette = true;           // false: colours-used 0 (the full 1 << bits)
};

// Pixel (x, y), top row first: a palette index for 1 to 8 bits, else 0xRRGGBB.
using BmpPixel = std::uint32_t (*)(int x, int y);

inline void PutLe(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::string MakeBmp(const BmpSpec& spec, BmpPixel pixel) {
  const int rows = spec.height < 0 ? -spec.height : spec.height;
  const std::uint32_t stride = (static_cast<std::uint32_t>(spec.width) * spec.bits + 31) / 32 * 4;
  const auto palette_bytes = static_cast<std::uint32_t>(spec.palette.size() * 4);
  const std::uint32_t offset = 14 + spec.header + palette_bytes;
  std::string out = "BM";
  PutLe(out, offset + stride * static_cast<std::uint32_t>(rows), 4);
  PutLe(out, 0, 4);
  PutLe(out, offset, 4);
  PutLe(out, spec.header, 4);
  PutLe(out, static_cast<std::uint32_t>(spec.width), 4);
  PutLe(out, static_cast<std::uint32_t>(spec.height), 4);
  PutLe(out, spec.planes, 2);
  PutLe(out, static_cast<std::uint32_t>(spec.bits), 2);
  PutLe(out, spec.compression, 4);
  PutLe(out, stride * static_cast<std::uint32_t>(rows), 4);
  PutLe(out, 2835, 4);
  PutLe(out, 2835, 4);
  PutLe(out, spec.count_palette ? static_cast<std::uint32_t>(spec.palette.size()) : 0, 4);
  PutLe(out, 0, 4);
  out.append(spec.header - 40, '\0');
  for (std::uint32_t c : spec.palette) PutLe(out, c, 4);  // blue, green, red, 0
  for (int r = 0; r < rows; ++r) {
    const int y = spec.height < 0 ? r : rows - 1 - r;
    std::string row(stride, '\0');
    for (int x = 0; x < spec.width; ++x) {
      const std::uint32_t v = pixel(x, y);
      if (spec.bits <= 8) {
        const int bit = x * spec.bits;
        row[bit / 8] = static_cast<char>(row[bit / 8] | (v << (8 - spec.bits - bit % 8)));
      } else {
        const int at = x * spec.bits / 8;
        for (int i = 0; i < 3; ++i) row[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        if (spec.bits == 32) row[at + 3] = static_cast<char>(0x5A);  // not alpha in this format
      }
    }
    out += row;
  }
  return out;
}

}  // namespace ambrelet::test
