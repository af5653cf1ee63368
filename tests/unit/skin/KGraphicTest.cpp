/*
 * Tests the preparation of a skin picture loaded through a media list from a test folder. It
 * checks how each alpha mode sets or replaces pixels: mode 0 makes all opaque, 1 takes alpha from
 * intensity, 2 from a mask, 3 turns the bottom-left colour transparent green, and 4 makes the key
 * colour transparent. It also checks when setters notify and mark the picture dirty, when the
 * cache shares pixels, and the defaults.
 */
#include "skin/KGraphic.h"

#include <gtest/gtest.h>

#include "SkinTestSupport.h"

namespace ambrelet {
namespace {

using test::PictureFolder;

// The weights 61, 174 and 21 sum to 256, so full white gives 255 * 256 >> 8 = 255; alpha plays no
// part.
TEST(KGraphic, IntensityFormula) {
  struct Case {
    std::uint32_t argb;
    int want;
  } cases[] = {{0x00FFFFFF, 255}, {0xFF000000, 0}, {0x00FF0000, (61 * 255) >> 8},
               {0x0000FF00, (174 * 255) >> 8}, {0x000000FF, (21 * 255) >> 8},
               {0x00102030, (61 * 0x10 + 174 * 0x20 + 21 * 0x30) >> 8}};
  for (const Case& c : cases) EXPECT_EQ(KGraphic::Intensity(c.argb), c.want) << std::hex << c.argb;
}

// The source pixels carry varied alpha, showing that each mode sets alpha itself; a copy is kept
// to rebuild a fresh graphic.
class KGraphicModes : public ::testing::Test {
 protected:
  void SetUp() override {
    Bitmap32 p(3, 2);
    p.SetPixel(0, 0, 0x00FF00FF);  // magenta
    p.SetPixel(1, 0, 0x12FE00FF);  // red 254
    p.SetPixel(2, 0, 0x00FFFFFF);
    p.SetPixel(0, 1, 0x00102030);  // bottom-left
    p.SetPixel(1, 1, 0x77102030);  // same colour, other alpha
    p.SetPixel(2, 1, 0x00FF00FE);
    folder.Add("skin.bmp", p);
    original = p;
    graphic.SetPictureName("skin.bmp");
  }
  Bitmap32 original;
  PictureFolder folder;
  // Declared after folder, so folder is built first and &folder.media is valid here.
  KGraphic graphic{&folder.media};
};

TEST_F(KGraphicModes, Mode0IsOpaque) {
  const Bitmap32& p = graphic.GetPrepared();
  EXPECT_EQ(p.Pixel(0, 0), 0xFFFF00FFu);
  EXPECT_EQ(p.Pixel(1, 1), 0xFF102030u);
  EXPECT_EQ(p.GetDrawMode(), DrawMode::dmOpaque);
}

TEST_F(KGraphicModes, Mode4MakesExactlyTheKeyColourTransparent) {
  graphic.SetAlphaMode(4);
  // 16711935 is 0xFF00FF. The match is exact, so the neighbours at 254 stay opaque.
  graphic.SetKeyColor(16711935);  // red 255, green 0, blue 255
  const Bitmap32& p = graphic.GetPrepared();
  EXPECT_EQ(p.Pixel(0, 0), 0x00FF00FFu);  // key: alpha 0, colour kept
  EXPECT_EQ(p.Pixel(1, 0), 0xFFFE00FFu);  // red 254 stays opaque
  EXPECT_EQ(p.Pixel(2, 1), 0xFFFF00FEu);  // blue 254 stays opaque
  EXPECT_EQ(p.Pixel(2, 0), 0xFFFFFFFFu);
}

TEST_F(KGraphicModes, Mode3MakesTheBottomLeftColourGreenAndTransparent) {
  graphic.SetAlphaMode(3);
  const Bitmap32& p = graphic.GetPrepared();
  EXPECT_EQ(p.Pixel(0, 1), 0x0000FF00u);
  // Mode 3 compares RGB only, so the bottom-left colour with alpha 0x77 is replaced too.
  EXPECT_EQ(p.Pixel(1, 1), 0x0000FF00u);  // alpha ignored in the comparison
  EXPECT_EQ(p.Pixel(0, 0), 0xFFFF00FFu);
}

TEST_F(KGraphicModes, Mode1TakesAlphaFromIntensity) {
  graphic.SetAlphaMode(1);
  const Bitmap32& p = graphic.GetPrepared();
  EXPECT_EQ(p.Pixel(2, 0), 0xFFFFFFFFu);
  // Alpha becomes the RGB intensity, and the colour itself is left unchanged.
  EXPECT_EQ(p.Pixel(0, 0) >> 24, KGraphic::Intensity(0xFF00FF));
  EXPECT_EQ(p.Pixel(0, 0) & 0xFFFFFF, 0xFF00FFu);
}

TEST_F(KGraphicModes, Mode2TakesAlphaFromTheMask) {
  Bitmap32 mask(3, 2);
  mask.Clear(0x00808080);
  folder.Add("mask.bmp", mask);
  graphic.SetMaskName("mask.bmp");
  graphic.SetAlphaMode(2);
  const Bitmap32& p = graphic.GetPrepared();
  // Alpha comes from the mask pixel's intensity, while the colour comes from the picture.
  EXPECT_EQ(p.Pixel(2, 0), (std::uint32_t{KGraphic::Intensity(0x808080)} << 24) | 0xFFFFFF);
}

// After preparing, only kDirtyUnused is left. The first lookup is not counted, so a use count of 0
// shows no reload yet.
TEST_F(KGraphicModes, ReprocessesOnlyWhenDirty) {
  graphic.GetPrepared();
  EXPECT_EQ(graphic.DirtyFlags(), KGraphic::kDirtyUnused);
  int notified = 0;
  graphic.OnSkinChange = [&] { ++notified; };
  // Key colour in mode 0: the window hears of it, the picture stays.
  graphic.SetKeyColor(255);
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(graphic.DirtyFlags(), KGraphic::kDirtyUnused);
  EXPECT_EQ(folder.media.UseCount("skin.bmp"), 0);
  graphic.SetKeyColor(255);
  EXPECT_EQ(notified, 1);
  // Same or empty name: nothing.
  graphic.SetPictureName("skin.bmp");
  graphic.SetPictureName("");
  EXPECT_EQ(notified, 1);
  graphic.SetStretchParts(true);
  EXPECT_EQ(notified, 2);
  EXPECT_EQ(graphic.DirtyFlags(), KGraphic::kDirtyUnused);
  // A mode change dirties everything, and the next GetPrepared looks the picture up again, raising
  // its count to 1.
  graphic.SetAlphaMode(4);
  EXPECT_EQ(graphic.DirtyFlags(), KGraphic::kDirtyAll);
  graphic.GetPrepared();
  EXPECT_EQ(folder.media.UseCount("skin.bmp"), 1);
  graphic.SetKeyColor(0);  // mode 4: dirty again
  EXPECT_EQ(graphic.DirtyFlags(), KGraphic::kDirtyAll);
}

TEST_F(KGraphicModes, TheCacheKeepsOneCopyWhenOnlyAlphaChangesAndModesStillFollowTheColours) {
  // Mode after mode on one picture: each result as a fresh graphic with a
  // fresh cache gives it, and the cache shares the prepared pixels exactly
  // when their colours are the cached ones (mode 3 recolours the key).
  Bitmap32 mask(3, 2);
  mask.Clear(0xFF808080u);
  folder.Add("mask.bmp", mask);
  graphic.SetMaskName("mask.bmp");
  struct Step {
    std::uint8_t mode;
    bool shared;
  };
  // Mode 3 recolours pixels, so only it gets a copy separate from the cached picture.
  const Step steps[] = {{4, true}, {0, true}, {3, false}, {1, true}, {4, true}, {2, true}, {3, false}, {0, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(static_cast<int>(step.mode));
    graphic.SetAlphaMode(step.mode);
    graphic.SetKeyColor(16711935);
    const Bitmap32& p = graphic.GetPrepared();
    PictureFolder fresh_folder;
    fresh_folder.Add("skin.bmp", original);
    fresh_folder.Add("mask.bmp", mask);
    KGraphic fresh(&fresh_folder.media);
    fresh.SetPictureName("skin.bmp");
    fresh.SetMaskName("mask.bmp");
    fresh.SetAlphaMode(step.mode);
    fresh.SetKeyColor(16711935);
    const Bitmap32& want = fresh.GetPrepared();
    ASSERT_EQ(p.Width(), want.Width());
    for (int y = 0; y < p.Height(); ++y)
      for (int x = 0; x < p.Width(); ++x) EXPECT_EQ(p.Pixel(x, y), want.Pixel(x, y)) << x << "," << y;
    // Pointer equality of the pixel buffers shows whether the prepared picture shares the cached
    // one.
    EXPECT_EQ(folder.media.LookupPicture("skin.bmp").Bits() == p.Bits(), step.shared);
  }
}

// With no picture name, preparing gives an empty picture and nothing enters the media list, not
// even the placeholder.
TEST(KGraphic, DefaultsAndNoPicture) {
  PictureFolder f;
  KGraphic g(&f.media);
  EXPECT_EQ(g.InnerRect, (Rect{10, 10, 30, 30}));
  EXPECT_EQ(g.AlphaMode(), 0);
  EXPECT_EQ(g.DirtyFlags(), 15);
  EXPECT_TRUE(g.GetPrepared().Empty());
  EXPECT_EQ(f.media.Count(), 0);
}

}  // namespace
}  // namespace ambrelet
