#include "skin/TWexForm.h"

#include <gtest/gtest.h>

#include <utility>

#include "SkinTestSupport.h"
#include "skin/SkinShape.h"
#include "skin/TWexFrame.h"

namespace ambrelet {
namespace {

using test::PictureFolder;
using test::Solid;

constexpr Colour kMagenta = 16711935;

// 100 x 50, left half magenta (the key colour), right half blue.
Bitmap32 HalfKeyed() {
  Bitmap32 b = Solid(100, 50, 0xFF0000FF);
  b.FillRect({0, 0, 50, 50}, 0xFFFF00FF);
  return b;
}

class SkinnedForm : public ::testing::Test {
 protected:
  SkinnedForm() {
    auto w = platform.CreateWindow();
    window.reset(static_cast<fake::FakeWindow*>(w.release()));
    window->SetBounds(Rect::FromBounds(0, 0, 100, 50));
    form = std::make_unique<TWexForm>(*window, &folder.media);
    folder.Add("Graphics/main.bmp", HalfKeyed());
  }
  // The way the runtime applies a layout.
  void Skin(const std::string& name) {
    form->Skin().SetPictureName(name);
    form->Skin().SetAlphaMode(4);
    form->Skin().SetKeyColor(kMagenta);
    form->SetAlphaThreshold(100);
    form->SetShape(kShapeAlpha);
  }
  PictureFolder folder;
  fake::FakePlatform platform;
  std::unique_ptr<fake::FakeWindow> window;
  std::unique_ptr<TWexForm> form;
};

TEST_F(SkinnedForm, KeyColouredHalfIsCutOut) {
  Skin("Graphics\\main.bmp");
  ASSERT_TRUE(window->has_region);
  ASSERT_EQ(window->region.size(), 50u);
  for (int y = 0; y < 50; ++y) EXPECT_EQ(window->region[y], (Rect{50, y, 100, y + 1}));
  const Bitmap32* out = window->Paint();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->Pixel(75, 10), 0xFF0000FFu);
}

TEST_F(SkinnedForm, OutlineRebuildRules) {
  Skin("Graphics\\main.bmp");
  const int calls = window->region_calls;
  form->SetAlphaThreshold(100);  // same threshold: nothing
  EXPECT_EQ(window->region_calls, calls);
  form->SetShape(kShapeAlpha);  // same shape: rebuilt all the same
  EXPECT_EQ(window->region_calls, calls + 1);
  form->SetAlphaThreshold(255);  // nothing is above 255
  EXPECT_TRUE(window->has_region);
  EXPECT_TRUE(window->region.empty());
  form->SetShape(kShapeNone);
  EXPECT_FALSE(window->has_region);
  form->SetShape(kShapeRect);
  EXPECT_EQ(window->region, (std::vector<Rect>{Rect{0, 0, 100, 50}}));
  form->SetShape(9);  // unknown: the rectangle
  EXPECT_EQ(window->region, (std::vector<Rect>{Rect{0, 0, 100, 50}}));
  form->SetShape(kShapeEllipse);
  EXPECT_EQ(window->region, EllipseRegion(100, 50));
  form->SetShape(kShapeRoundRect);
  EXPECT_EQ(window->region, RoundRectRegion(100, 50, 10, 10));
}

TEST_F(SkinnedForm, AlphaShapeWithoutPictureIsTheRectangle) {
  form->SetShape(kShapeAlpha);
  EXPECT_TRUE(form->Bitmap().Empty());
  EXPECT_EQ(window->region, (std::vector<Rect>{Rect{0, 0, 100, 50}}));
}

TEST_F(SkinnedForm, ResizeRebuildsImageAndOutlineAtTheNewSize) {
  Skin("Graphics\\main.bmp");
  window->UserResize(200, 30);
  EXPECT_EQ(form->Bitmap().Width(), 200);
  ASSERT_EQ(window->region.size(), 30u);
  EXPECT_EQ(window->region[0], (Rect{100, 0, 200, 1}));
  const Bitmap32* out = window->Paint();
  EXPECT_EQ(out->Pixel(199, 29), 0xFF0000FFu);
  // SetBounds takes the same road, once.
  const int calls = window->region_calls;
  form->SetBounds(Rect::FromBounds(5, 5, 120, 40));
  EXPECT_EQ(window->region_calls, calls + 1);
  EXPECT_EQ(window->region[0], (Rect{60, 0, 120, 1}));
  window->UserResize(120, 40);  // the window confirming the same size
  EXPECT_EQ(window->region_calls, calls + 1);
}

TEST_F(SkinnedForm, NinePartStretchingKeepsTheBorders) {
  // 40 x 40: a 10-pixel red frame around a green centre.
  Bitmap32 skin = Solid(40, 40, 0xFFFF0000);
  skin.FillRect({10, 10, 30, 30}, 0xFF00FF00);
  skin.SetPixel(0, 0, 0xFF0000FF);  // marks the corner
  folder.Add("frame.bmp", skin);
  window->UserResize(100, 60);
  form->Skin().SetStretchParts(true);
  form->Skin().SetPictureName("frame.bmp");
  EXPECT_EQ(form->ScaleMode(), TScaleMode::smNormal);
  const Bitmap32& b = form->Bitmap();
  ASSERT_EQ(b.Width(), 100);
  ASSERT_EQ(b.Height(), 60);
  EXPECT_EQ(b.Pixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(b.Pixel(1, 1), 0xFFFF0000u);
  for (auto [x, y, want] : std::vector<std::tuple<int, int, std::uint32_t>>{
           {9, 9, 0xFFFF0000}, {10, 10, 0xFF00FF00}, {89, 49, 0xFF00FF00}, {90, 49, 0xFFFF0000},
           {89, 50, 0xFFFF0000}, {50, 5, 0xFFFF0000}, {95, 30, 0xFFFF0000}, {99, 59, 0xFFFF0000}})
    EXPECT_EQ(b.Pixel(x, y), want) << x << "," << y;
}

TEST_F(SkinnedForm, NinePartImageAfterAResizeIsTheSameAsAFreshOne) {
  // The image is built into storage that still holds the previous one;
  // whatever the parts leave unpainted must still come out as on a fresh
  // form (0): inner rectangles that leave no middle, reach outside the
  // picture, and windows smaller than the fixed border.
  Bitmap32 skin = Solid(40, 40, 0xFFFF0000);
  skin.FillRect({10, 10, 30, 30}, 0xFF00FF00);
  folder.Add("frame.bmp", skin);
  struct Case {
    Rect inner;
    int width, height;
  };
  const Case cases[] = {{{10, 10, 30, 30}, 90, 55},  {{10, 10, 30, 30}, 15, 12}, {{20, 10, 20, 30}, 90, 55},
                        {{10, 20, 30, 20}, 90, 55},  {{10, 10, 50, 30}, 90, 55}, {{-5, 10, 30, 30}, 90, 55},
                        {{0, 0, 40, 40}, 90, 55},    {{30, 30, 10, 10}, 90, 55}};
  for (const Case& c : cases) {
    auto build = [&](bool after_larger) {
      window->UserResize(after_larger ? 100 : c.width, after_larger ? 60 : c.height);
      auto f = std::make_unique<TWexForm>(*window, &folder.media);
      f->Skin().InnerRect = c.inner;
      f->Skin().SetStretchParts(true);
      f->Skin().SetPictureName("frame.bmp");
      if (after_larger) window->UserResize(c.width, c.height);
      Bitmap32 image = f->Bitmap();
      f.reset();
      return image;
    };
    const Bitmap32 fresh = build(false), reused = build(true);
    ASSERT_EQ(reused.Width(), c.width);
    ASSERT_EQ(reused.Height(), c.height);
    int differ = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) differ += fresh.Pixel(x, y) != reused.Pixel(x, y);
    EXPECT_EQ(differ, 0) << "inner " << c.inner.left << "," << c.inner.top << "," << c.inner.right << ","
                         << c.inner.bottom << " at " << c.width << "x" << c.height;
  }
}

TEST_F(SkinnedForm, AtThePictureSizeTheImageSharesThePreparedPixels) {
  // The window at its designed size shows the prepared picture unchanged:
  // one copy of the skin, not two, whichever way it is fitted; writing
  // either side (a resize, a new alpha mode) leaves the other intact.
  struct Case {
    const char* name;
    bool stretch_parts;
    std::uint8_t shape;
  };
  const Case cases[] = {{"nine parts", true, kShapeAlpha},
                        {"nine parts, rectangle", true, kShapeRect},
                        {"alpha outline", false, kShapeAlpha},
                        {"stretched when painted", false, kShapeNone}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window->UserResize(100, 50);
    auto f = std::make_unique<TWexForm>(*window, &folder.media);
    f->Skin().SetStretchParts(c.stretch_parts);
    f->Skin().SetPictureName("Graphics\\main.bmp");
    f->Skin().SetAlphaMode(4);
    f->Skin().SetKeyColor(kMagenta);
    f->SetAlphaThreshold(100);
    f->SetShape(c.shape);
    const Bitmap32& prepared = f->Skin().GetPrepared();
    ASSERT_EQ(f->Bitmap().Width(), 100);
    EXPECT_EQ(std::as_const(f->Bitmap()).Bits(), prepared.Bits());
    EXPECT_EQ(f->Bitmap().Pixel(10, 10), 0x00FF00FFu);  // key colour, alpha 0
    EXPECT_EQ(f->Bitmap().Pixel(75, 10), 0xFF0000FFu);

    window->UserResize(120, 60);
    ASSERT_EQ(f->Bitmap().Width(), c.shape == kShapeNone ? 100 : 120);
    f->Bitmap().Clear(0xFF123456u);
    EXPECT_EQ(prepared.Pixel(75, 10), 0xFF0000FFu);
    f->Skin().SetAlphaMode(0);
    EXPECT_EQ(f->Bitmap().Pixel(10, 10), 0xFFFF00FFu);
    EXPECT_EQ(folder.media.LookupPicture("Graphics\\main.bmp").Pixel(10, 10), 0xFFFF00FFu);
  }
}

TEST_F(SkinnedForm, WithoutStretchedPartsTheFormKeepsThePictureSizeBelowShape4) {
  folder.Add("small.bmp", Solid(20, 10, 0xFF00FF00));
  form->Skin().SetPictureName("small.bmp");
  EXPECT_EQ(form->ScaleMode(), TScaleMode::smStretch);
  EXPECT_EQ(form->Bitmap().Width(), 20);
  const Bitmap32* out = window->Paint();
  EXPECT_EQ(out->Pixel(99, 49), 0xFF00FF00u);  // stretched when painted
}

TEST_F(SkinnedForm, MissingPictureShowsThePlaceholder) {
  Skin("Graphics\\gone.bmp");
  // Stretched to the window; white has no key colour: the whole window.
  EXPECT_EQ(form->Bitmap().Width(), 100);
  EXPECT_EQ(window->region.size(), 50u);
  EXPECT_EQ(window->region[0], (Rect{0, 0, 100, 1}));
}

TEST(SkinnedFrame, StretchesToItsSizeWhateverTheShapeAndTrimsNinePartEdges) {
  PictureFolder folder;
  folder.Add("b.bmp", Solid(10, 10, 0xFF00FF00));
  fake::FakePlatform platform;
  auto c = platform.CreateImageControl();
  c->SetBounds(Rect::FromBounds(0, 0, 30, 20));
  TWexFrame plain(*c, &folder.media);
  plain.Skin().SetPictureName("b.bmp");
  EXPECT_EQ(plain.Bitmap().Width(), 30);
  EXPECT_EQ(plain.Bitmap().Pixel(29, 19), 0xFF00FF00u);
  // At the picture's size the control holds no copy of its own.
  plain.SetBounds(Rect::FromBounds(0, 0, 10, 10));
  ASSERT_EQ(plain.Bitmap().Width(), 10);
  EXPECT_EQ(std::as_const(plain.Bitmap()).Bits(), plain.Skin().GetPrepared().Bits());

  auto c2 = platform.CreateImageControl();
  c2->SetBounds(Rect::FromBounds(0, 0, 30, 20));
  TWexFrame parts(*c2, &folder.media);
  parts.Skin().InnerRect = {2, 2, 8, 8};
  parts.Skin().SetStretchParts(true);
  parts.Skin().SetPictureName("b.bmp");
  ASSERT_EQ(parts.Bitmap().Width(), 30);
  EXPECT_EQ(parts.Bitmap().Pixel(28, 18), 0xFF00FF00u);
  EXPECT_EQ(parts.Bitmap().Pixel(29, 10), 0u);  // the last column stays undrawn
  EXPECT_EQ(parts.Bitmap().Pixel(10, 19), 0u);  // and the last row
}

}  // namespace
}  // namespace ambrelet
