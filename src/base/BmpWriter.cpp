/*
 * EncodeBmp24 builds the whole file in a string: a 14-byte file header, a 40-byte info header,
 * then each row from bottom to top as blue, green, red bytes, padded with zeros to a multiple of
 * four.
 */
#include "base/BmpWriter.h"

#include <cstdint>

namespace ambrelet {

namespace {

void Put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void Put16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

}  // namespace

std::string EncodeBmp24(const Bitmap32& picture) {
  const int w = picture.Width(), h = picture.Height();
  // Example: width 5 needs 15 bytes, rounded up to 16.
  const int row = (w * 3 + 3) & ~3;
  const auto image = static_cast<std::uint32_t>(row) * static_cast<std::uint32_t>(h);
  std::string out = "BM";
  out.reserve(54 + image);
  // The file size is the 54 header bytes plus the image.
  Put32(out, 54 + image);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(w));
  Put32(out, static_cast<std::uint32_t>(h));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, image);
  // The horizontal and vertical resolution fields, in pixels per metre.
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  // A positive height tells readers that rows are stored bottom-up.
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = picture.Pixel(x, y);
      out += static_cast<char>(p & 0xFF);
      out += static_cast<char>((p >> 8) & 0xFF);
      out += static_cast<char>((p >> 16) & 0xFF);
    }
    out.append(static_cast<std::size_t>(row - w * 3), '\0');
  }
  return out;
}

}  // namespace ambrelet
