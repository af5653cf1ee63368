// The plain bitmap reader on any bytes: it reads nothing outside them
// (the sanitizers watch), takes only pictures within the size allowed,
// makes every pixel opaque, and what it takes survives being written as a
// bitmap and read again unchanged.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/BmpReader.h"
#include "base/BmpWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int kMaxSide = 512;
  ambrelet::Bitmap32 picture(1, 1);
  picture.SetPixel(0, 0, 0x12345678u);
  if (!ambrelet::ReadPlainBmp(data, size, kMaxSide, picture)) {
    // Refused: the caller's picture is as it was.
    if (picture.Width() != 1 || picture.Pixel(0, 0) != 0x12345678u) abort();
    return 0;
  }
  if (picture.Width() < 1 || picture.Height() < 1 || picture.Width() > kMaxSide || picture.Height() > kMaxSide)
    abort();
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      if ((picture.Pixel(x, y) >> 24) != 0xFF) abort();
  const std::string again = ambrelet::EncodeBmp24(picture);
  ambrelet::Bitmap32 reread;
  if (!ambrelet::ReadPlainBmp(reinterpret_cast<const std::uint8_t*>(again.data()), again.size(), kMaxSide, reread))
    abort();
  if (reread.Width() != picture.Width() || reread.Height() != picture.Height()) abort();
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      if (reread.Pixel(x, y) != picture.Pixel(x, y)) abort();
  return 0;
}
