#include "base/Bitmap32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace ambrelet {
namespace {

Bitmap32 Numbered(int w, int h) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, 0x80000000u | static_cast<std::uint32_t>(y * 100 + x));
  return b;
}

TEST(Bitmap32, FillRectIsClippedToThePicture) {
  Bitmap32 b(4, 3);
  b.Clear(0x11111111);
  b.FillRect({2, 1, 10, 10}, 0xFF00FF00);
  EXPECT_EQ(b.Pixel(1, 1), 0x11111111u);
  EXPECT_EQ(b.Pixel(2, 1), 0xFF00FF00u);
  EXPECT_EQ(b.Pixel(3, 2), 0xFF00FF00u);
  EXPECT_EQ(b.Pixel(3, 0), 0x11111111u);
}

TEST(Bitmap32, UnscaledOpaqueDrawCopiesEveryChannel) {
  const Bitmap32 src = Numbered(5, 4);
  Bitmap32 dst(5, 4);
  dst.StretchDraw({0, 0, 5, 4}, {0, 0, 5, 4}, src);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(dst.Pixel(x, y), src.Pixel(x, y));
}

TEST(Bitmap32, NearestNeighbourStretchSamplesPixelCentres) {
  // 2 x 1 doubled: each source pixel covers two destination pixels.
  Bitmap32 src(2, 1);
  src.SetPixel(0, 0, 0xFFAA0000);
  src.SetPixel(1, 0, 0xFF00BB00);
  Bitmap32 dst(4, 2);
  dst.StretchDraw({0, 0, 4, 2}, {0, 0, 2, 1}, src);
  const std::uint32_t want[4] = {0xFFAA0000, 0xFFAA0000, 0xFF00BB00, 0xFF00BB00};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.Pixel(x, y), want[x]) << x << "," << y;
  // Shrinking 4 -> 2 takes the pixels at 1 and 3.
  const Bitmap32 row = Numbered(4, 1);
  Bitmap32 small(2, 1);
  small.StretchDraw({0, 0, 2, 1}, {0, 0, 4, 1}, row);
  EXPECT_EQ(small.Pixel(0, 0), row.Pixel(1, 0));
  EXPECT_EQ(small.Pixel(1, 0), row.Pixel(3, 0));
}

TEST(Bitmap32, DrawOutsideTheTargetIsClipped) {
  const Bitmap32 src = Numbered(4, 4);
  Bitmap32 dst(3, 3);
  dst.Clear(0);
  dst.StretchDraw({-2, -2, 2, 2}, {0, 0, 4, 4}, src);
  EXPECT_EQ(dst.Pixel(0, 0), src.Pixel(2, 2));
  EXPECT_EQ(dst.Pixel(1, 1), src.Pixel(3, 3));
  EXPECT_EQ(dst.Pixel(2, 2), 0u);
}

TEST(Bitmap32, BlendModeMixesByAlphaTimesMasterAlpha) {
  Bitmap32 src(1, 1);
  src.SetPixel(0, 0, 0xFFFF0000);  // opaque red
  src.SetDrawMode(DrawMode::dmBlend);
  src.SetMasterAlpha(128);
  Bitmap32 dst(1, 1);
  dst.SetPixel(0, 0, 0xFF0000FF);  // opaque blue
  dst.Draw(0, 0, src);
  const std::uint32_t p = dst.Pixel(0, 0);
  EXPECT_EQ(p >> 24, 255u);
  EXPECT_EQ((p >> 16) & 0xFF, 128u);
  EXPECT_EQ(p & 0xFF, 127u);
  // A fully transparent pixel leaves the target alone.
  src.SetPixel(0, 0, 0x00FF0000);
  dst.SetPixel(0, 0, 0xFF123456);
  dst.Draw(0, 0, src);
  EXPECT_EQ(dst.Pixel(0, 0), 0xFF123456u);
}

TEST(Bitmap32, NotificationsAndTheUpdateBracket) {
  Bitmap32 b;
  int changes = 0, resizes = 0;
  b.OnChange = [&] { ++changes; };
  b.OnResize = [&] { ++resizes; };
  b.SetSize(3, 3);
  EXPECT_EQ(resizes, 1);
  b.SetSize(3, 3);  // same size: nothing
  EXPECT_EQ(resizes, 1);
  b.BeginUpdate();
  b.Changed();
  b.EndUpdate();  // closing the bracket does not notify
  EXPECT_EQ(changes, 0);
  b.Changed();
  EXPECT_EQ(changes, 1);
  // A copy into it notifies and keeps its own handlers.
  b = Bitmap32(5, 2);
  EXPECT_EQ(resizes, 2);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(b.Width(), 5);
  ASSERT_TRUE(b.OnChange);
  // A copy of it carries no handlers.
  Bitmap32 copy(b);
  EXPECT_FALSE(copy.OnChange);
}

TEST(Bitmap32, EverySizeChangeStartsFromZeroWhetherOrNotTheStorageIsKept) {
  // Shrinking within the storage, growing past it, growing into the room
  // kept from before, shrinking to far less: all pixels 0 each time.
  const Size sizes[] = {{90, 50}, {120, 60}, {124, 62}, {30, 10}, {100, 50}};
  Bitmap32 b(100, 50);
  for (const Size& s : sizes) {
    b.Clear(0xFFFFFFFFu);
    b.SetSize(s.width, s.height);
    ASSERT_EQ(b.Width(), s.width);
    const std::uint32_t* p = std::as_const(b).Bits();
    const auto n = static_cast<std::size_t>(s.width) * s.height;
    EXPECT_EQ(std::count(p, p + n, 0u), static_cast<std::ptrdiff_t>(n)) << s.width << "x" << s.height;
  }
  // A copy shares the pixels; a size change of the original leaves it be.
  b.Clear(0xFF00FF00u);
  const Bitmap32 copy(b);
  b.SetSize(99, 50);
  EXPECT_EQ(copy.Width(), 100);
  EXPECT_EQ(copy.Pixel(99, 49), 0xFF00FF00u);
  EXPECT_EQ(b.Pixel(98, 49), 0u);
}

TEST(Bitmap32, AWindowImageKeepsItsStorageThroughADragAndLetsGoOfFarTooMuch) {
  // The image of a window at 1280 x 800 that a drag grows by a third and
  // shrinks to half: no new storage (a new block costs page faults in the
  // middle of the drag). Far above or below, it is replaced.
  struct Case {
    Size size;
    bool kept;
  };
  const Case cases[] = {{{1288, 806}, true}, {{1440, 920}, true}, {{1280, 800}, true}, {{1500, 1300}, true},
                        {{900, 600}, true},  {{3000, 2000}, false}, {{2900, 1900}, true}, {{200, 100}, false}};
  Bitmap32 b(100, 50);
  b.SetSize(1280, 800);  // had storage before: reserves room from now on
  for (const Case& c : cases) {
    const std::uint32_t* before = std::as_const(b).Bits();
    b.Clear(0xFFFFFFFFu);
    b.SetSize(c.size.width, c.size.height);
    const std::uint32_t* p = std::as_const(b).Bits();
    EXPECT_EQ(p == before, c.kept) << c.size.width << "x" << c.size.height;
    const auto n = static_cast<std::size_t>(c.size.width) * c.size.height;
    EXPECT_EQ(std::count(p, p + n, 0u), static_cast<std::ptrdiff_t>(n)) << c.size.width << "x" << c.size.height;
    b.Bits()[n - 1] = 0xFF0000FFu;  // the last pixel is there to write
    EXPECT_EQ(b.Pixel(c.size.width - 1, c.size.height - 1), 0xFF0000FFu);
  }
}

TEST(Bitmap32, ProjectColoursBecomeOpaqueArgb) {
  EXPECT_EQ(ColourToArgb(0x000000FF), 0xFFFF0000u);  // red in the low byte
  EXPECT_EQ(ColourToArgb(0x00FF0000), 0xFF0000FFu);
  EXPECT_EQ(ColourToArgb(16711935), 0xFFFF00FFu);  // magenta
  EXPECT_EQ(ColourToArgb(kColourWindow), 0xFFFFFFFFu);
  EXPECT_EQ(ColourToArgb(kColourBtnFace) >> 24, 0xFFu);
}

}  // namespace
}  // namespace ambrelet

namespace ambrelet {
namespace {

// Copies and unscaled opaque draws share pixels: writing either side
// must leave the other as it was.
TEST(Bitmap32, SharedPixelsAreCopiedBeforeAWrite) {
  Bitmap32 original(3, 2);
  original.Clear(0xFF0000FFu);
  Bitmap32 copy = original;
  copy.SetPixel(1, 1, 0xFF00FF00u);
  Bitmap32 cleared = original;
  cleared.Clear(0xFFFFFFFFu);
  Bitmap32 drawn(3, 2);
  drawn.StretchDraw({0, 0, 3, 2}, {0, 0, 3, 2}, original);
  EXPECT_EQ(drawn.Pixel(2, 1), 0xFF0000FFu);
  drawn.Bits()[0] = 0xFF123456u;
  original.FillRect({0, 0, 1, 1}, 0xFF654321u);
  EXPECT_EQ(original.Pixel(1, 1), 0xFF0000FFu);
  EXPECT_EQ(original.Pixel(0, 0), 0xFF654321u);
  EXPECT_EQ(copy.Pixel(1, 1), 0xFF00FF00u);
  EXPECT_EQ(copy.Pixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(cleared.Pixel(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(drawn.Pixel(0, 0), 0xFF123456u);
  EXPECT_EQ(drawn.Pixel(1, 0), 0xFF0000FFu);
}

}  // namespace
}  // namespace ambrelet
