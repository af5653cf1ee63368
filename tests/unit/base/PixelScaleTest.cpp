/*
 * Tests EnlargePart, which writes a rectangle of a Bitmap32 into a raw 32-bit device buffer, each
 * picture pixel repeated scale times across and down, and returns the device rectangle it wrote.
 * Device stands in for a surface whose rows may be longer than the image. Every pixel of Device
 * starts as kUntouched, so any write outside the returned rectangle shows up.
 */
#include "base/PixelScale.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/Bitmap32.h"

namespace ambrelet {
namespace {

constexpr std::uint32_t kUntouched = 0xDEADBEEF;

// A picture whose every pixel differs, a key-coloured corner included.
Bitmap32 Numbered(int w, int h) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, static_cast<std::uint32_t>(y * 100 + x));
  // This corner has zero alpha; the first test shows it is copied like any other pixel, not
  // skipped.
  b.SetPixel(0, 0, 0x00FF00FF);
  return b;
}

struct Device {
  // The row width includes the padding, so Stride counts (w + pad) * 4 bytes and rows are not
  // packed.
  Device(int w, int h, int pad) : width(w + pad), height(h), pixels(static_cast<std::size_t>(width) * h, kUntouched) {}
  std::uint8_t* Data() { return reinterpret_cast<std::uint8_t*>(pixels.data()); }
  std::size_t Stride() const { return static_cast<std::size_t>(width) * 4; }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  int width, height;
  std::vector<std::uint32_t> pixels;
};

TEST(PixelScale, EveryDevicePixelIsThePicturePixelItEnlarges) {
  const Bitmap32 picture = Numbered(7, 5);
  for (int scale : {1, 2, 3}) {
    SCOPED_TRACE(scale);
    // Rows longer than the image, as in a surface kept with room to grow.
    Device dev(7 * scale, 5 * scale, 9);
    const Rect written = EnlargePart(picture, {0, 0, 7, 5}, scale, dev.Data(), dev.Stride());
    // At scale 3 the 7 x 5 picture fills the device rectangle {0, 0, 21, 15}.
    EXPECT_EQ(written, (Rect{0, 0, 7 * scale, 5 * scale}));
    for (int y = 0; y < 5 * scale; ++y)
      for (int x = 0; x < 7 * scale; ++x) ASSERT_EQ(dev.At(x, y), picture.Pixel(x / scale, y / scale)) << x << "," << y;
    // Nothing beyond the image.
    EXPECT_EQ(dev.At(7 * scale, 0), kUntouched);
  }
}

TEST(PixelScale, OnlyThePartIsWrittenClippedToThePicture) {
  const Bitmap32 picture = Numbered(6, 6);
  Device dev(12, 12, 0);
  // Sticks out of the picture to the right and below.
  const Rect written = EnlargePart(picture, {3, 2, 9, 4}, 2, dev.Data(), dev.Stride());
  EXPECT_EQ(written, (Rect{6, 4, 12, 8}));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool inside = x >= 6 && y >= 4 && y < 8;
      ASSERT_EQ(dev.At(x, y), inside ? picture.Pixel(x / 2, y / 2) : kUntouched) << x << "," << y;
    }
}

TEST(PixelScale, NothingOutsideThePictureOrWithoutAScale) {
  const Bitmap32 picture = Numbered(4, 4);
  Device dev(8, 8, 0);
  // A part wholly right of the picture, or a scale of 0, writes nothing and returns an empty
  // rectangle.
  EXPECT_TRUE(EnlargePart(picture, {4, 0, 8, 4}, 2, dev.Data(), dev.Stride()).Empty());
  EXPECT_TRUE(EnlargePart(picture, {0, 0, 4, 4}, 0, dev.Data(), dev.Stride()).Empty());
  for (std::uint32_t p : dev.pixels) ASSERT_EQ(p, kUntouched);
}

}  // namespace
}  // namespace ambrelet
