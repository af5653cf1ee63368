/*
 * Checks TZForm, which paints a bitmap for a fake window, mostly through window->Paint(), which
 * returns the image handed to the window or null. Paint either passes the form's own bitmap
 * through or composes a buffer from the background colour, the bitmap placed by the scale mode and
 * any extra paint stages. The buffer keeps spare room so small resizes do not reallocate. A
 * composed image is kept until a change invalidates it. The tests also cover content-change
 * notices, the mouse listener the form registers and releases, and auto-sizing to the bitmap.
 */
#include "skin/TZForm.h"

#include <gtest/gtest.h>

#include "SkinTestSupport.h"
#include "skin/TZFrame.h"

namespace ambrelet {
namespace {

using test::Solid;

class PaintedForm : public ::testing::Test {
 protected:
  PaintedForm() {
    auto w = platform.CreateWindow();
    window.reset(static_cast<fake::FakeWindow*>(w.release()));
    window->SetBounds(Rect::FromBounds(10, 20, 300, 200));
    form = std::make_unique<TZForm>(*window);
  }
  fake::FakePlatform platform;
  std::unique_ptr<fake::FakeWindow> window;
  std::unique_ptr<TZForm> form;
};

TEST_F(PaintedForm, BufferGrowsWithSlackAndShrinksOnlyWhenFarTooLarge) {
  EXPECT_TRUE(form->Buffer().Empty());
  struct Step {
    int width, buffer_width;
  };
  // Grows to need + 40; keeps its size within 40 of the need; shrinks to
  // exactly the need below that.
  const Step steps[] = {{300, 340}, {340, 340}, {300, 340}, {299, 299}, {341, 381}, {381, 381}, {340, 340}};
  for (const Step& s : steps) {
    window->UserResize(s.width, 200);
    window->Paint();
    EXPECT_EQ(form->Buffer().Width(), s.buffer_width) << "client width " << s.width;
  }
  window->UserResize(341, 200);
  window->Paint();
  EXPECT_EQ(form->Buffer().Width(), 340 + 41);
  // Heights follow the same rule on their own.
  EXPECT_EQ(form->Buffer().Height(), 240);
  window->UserResize(341, 159);
  window->Paint();
  EXPECT_EQ(form->Buffer().Height(), 159);
  EXPECT_EQ(form->Buffer().Width(), 381);
}

TEST_F(PaintedForm, EmptyBitmapPaintsTheBackgroundColour) {
  form->SetColor(0x0000FF);  // red in project colours
  const Bitmap32* out = window->Paint();
  ASSERT_NE(out, nullptr);
  // The colour value is stored with red in its low byte and comes out in the buffer as an opaque
  // ARGB pixel with red in the high byte.
  EXPECT_EQ(out->Pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(out->Pixel(299, 199), 0xFFFF0000u);
  EXPECT_TRUE(form->BufferReady());
}

TEST_F(PaintedForm, NormalModeSitsTopLeftStretchFillsTheClientArea) {
  form->SetColor(0xFFFFFF);
  form->SetBitmap(Solid(100, 50, 0xFF0000FF));
  const Bitmap32* out = window->Paint();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->Pixel(99, 49), 0xFF0000FFu);
  // In normal mode the 100 x 50 bitmap covers columns 0..99 and rows 0..49 only; everything else
  // is the background.
  EXPECT_EQ(out->Pixel(100, 49), 0xFFFFFFFFu);
  EXPECT_EQ(out->Pixel(99, 50), 0xFFFFFFFFu);
  form->SetScaleMode(TScaleMode::smStretch);
  form->Invalidate();
  out = window->Paint();
  EXPECT_EQ(form->BitmapRect(), (Rect{0, 0, 300, 200}));
  EXPECT_EQ(out->Pixel(299, 199), 0xFF0000FFu);
  // Stretching 100 x 50 to 300 x 200 gives scales of 3 and 4, held in 16.16 fixed point, so x is 3
  // * 65536 and the reverse y scale is 65536 / 4.
  EXPECT_EQ(form->Transform().scale_x, 3 * 65536);
  EXPECT_EQ(form->Transform().rev_scale_y, 65536 / 4);
}

TEST_F(PaintedForm, BitmapSizeForEachScaleMode) {
  form->SetBitmap(Solid(200, 100, 0xFF000000));
  window->UserResize(300, 300);
  struct Case {
    TScaleMode mode;
    float scale;
    Size want;
  } cases[] = {{TScaleMode::smNormal, 1, {200, 100}},   {TScaleMode::smStretch, 1, {300, 300}},
               {TScaleMode::smResize, 1, {300, 150}},   {TScaleMode::smScale, 1.5f, {300, 150}},
               {TScaleMode::smScale, 0.0125f, {2, 1}},  // 2.5 -> 2, 1.25 -> 1: ties to even
               {TScaleMode::smScale, 0.0175f, {4, 2}}}; // 3.5 -> 4, 1.75 -> 2
  for (const Case& c : cases) {
    form->SetScaleMode(c.mode);
    form->SetScale(c.scale);
    EXPECT_EQ(form->ComputeBitmapSize(), c.want) << static_cast<int>(c.mode) << " " << c.scale;
  }
  form->SetScaleMode(TScaleMode::smResize);
  // At 100 wide the width limits again: 100 / 200 = 0.5, so the height is 50.
  window->UserResize(100, 300);  // narrow window: full width, height follows
  EXPECT_EQ(form->ComputeBitmapSize(), (Size{100, 50}));
}

TEST_F(PaintedForm, ScaleIsClampedAndZeroSizePaintsNothing) {
  // Zero, negative and tiny scales are all raised to 0.001.
  for (float s : {0.0f, -3.0f, 0.0001f}) {
    form->SetScale(s);
    EXPECT_FLOAT_EQ(form->Scale(), 0.001f);
  }
  form->SetBitmap(Solid(10, 10, 0xFF000000));
  window->UserResize(0, 50);
  // A zero-width client area yields no image and an empty bitmap rectangle.
  EXPECT_EQ(window->Paint(), nullptr);
  EXPECT_TRUE(form->BitmapRect().Empty());
}

TEST_F(PaintedForm, AnOpaqueBitmapOfTheClientSizeIsShownAsItIsAndAnythingElseIsComposed) {
  // The plain case (a skin rebuilt at the window's size) hands out the
  // bitmap itself; every other case composes its image in the buffer.
  enum Change { kNone, kWider, kBlended, kStageHandler, kClearingStage };
  struct Case {
    Change change;
    bool as_is;
    int x;  // a pixel to look at, row 10
    std::uint32_t want;
  };
  const Case cases[] = {
      {kNone, true, 299, 0xFF0000FFu},
      {kWider, false, 305, 0xFFFFFFFFu},  // the background beside it
      {kBlended, false, 10, 0xFFFFFFFFu},  // transparent: the background
      {kStageHandler, false, 10, 0xFF123456u},
      {kClearingStage, false, 10, 0xFFFFFFFFu},  // cleared after the bitmap
  };
  for (const Case& c : cases) {
    form.reset();  // a form going lets go of the window's listener
    form = std::make_unique<TZForm>(*window);
    window->UserResize(300, 200);
    form->SetColor(0xFFFFFF);
    Bitmap32 picture = Solid(300, 200, 0xFF0000FF);
    if (c.change == kBlended) {
      picture = Solid(300, 200, 0x00FF00FF);  // alpha 0: the background shows
      picture.SetDrawMode(DrawMode::dmBlend);
    }
    form->SetBitmap(picture);
    if (c.change == kWider) window->UserResize(310, 200);
    if (c.change == kStageHandler) {
      // Any custom stage forces composing, and its handler paints over the bitmap inside the
      // buffer.
      form->PaintStages().push_back({false, true, kStageCustom, 0});
      form->OnPaintStage = [](Bitmap32& buffer, unsigned) { buffer.FillRect({0, 0, 20, 20}, 0xFF123456u); };
    }
    // A clear-buffer stage runs after the bitmap has been drawn, so the row shows the background
    // instead of the bitmap.
    if (c.change == kClearingStage) form->PaintStages().push_back({false, true, kStageClearBuffer, 0});
    const Bitmap32* out = window->Paint();
    ASSERT_NE(out, nullptr) << c.change;
    // Only the unchanged case passes the form's own bitmap through: opaque, exactly the client
    // size and with no extra stages.
    EXPECT_EQ(out == &form->Bitmap(), c.as_is) << c.change;
    EXPECT_EQ(out->Pixel(c.x, 10), c.want) << c.change;
  }
}

TEST_F(PaintedForm, ChangesClearTheComposedImageAndPaintingReusesIt) {
  int stage_runs = 0;
  form->PaintStages().push_back({false, true, kStageCustom, 0});
  form->OnPaintStage = [&](Bitmap32&, unsigned stage) {
    EXPECT_EQ(stage, 5u);
    ++stage_runs;
  };
  window->Paint();
  window->Paint();
  // The second paint reuses the composed image, so the stage handler runs once.
  EXPECT_EQ(stage_runs, 1);
  // Even with an unchanged size, SetBounds clears the composed image, and so does Invalidate.
  form->SetBounds(Rect::FromBounds(0, 0, 300, 200));  // same size, still a new image
  window->Paint();
  EXPECT_EQ(stage_runs, 2);
  form->Invalidate();
  EXPECT_FALSE(form->GeometryReady());
  window->Paint();
  EXPECT_EQ(stage_runs, 3);
}

TEST_F(PaintedForm, ContentChangeNotifiesButOnlyAFrameRepaints) {
  int changes = 0;
  form->OnChange = [&] { ++changes; };
  form->SetBitmap(Solid(4, 4, 0));
  const int invalidations = window->invalidations;
  form->Bitmap().Changed();
  // SetBitmap and the later Changed each notify once, but neither invalidates the form's window.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(window->invalidations, invalidations);
  form->BeginUpdate();
  form->Bitmap().Changed();
  // A change made between BeginUpdate and EndUpdate fires no further OnChange here.
  form->EndUpdate();
  EXPECT_EQ(changes, 2);

  auto c = platform.CreateImageControl();
  TZFrame frame(*c);
  int frame_changes = 0;
  frame.OnChange = [&] { ++frame_changes; };
  auto* fc = static_cast<fake::FakeImageControl*>(c.get());
  const int before = fc->invalidations;
  frame.Bitmap().Changed();
  EXPECT_EQ(frame_changes, 1);
  // For a frame, the same content change both notifies and invalidates its control.
  EXPECT_EQ(fc->invalidations, before + 1);
}

TEST_F(PaintedForm, MouseEventsReachTheHandlers) {
  std::vector<std::string> seen;
  form->OnMouseDown = [&](const MouseEvent& e) { seen.push_back("down " + std::to_string(e.x)); };
  form->OnMouseUp = [&](const MouseEvent& e) { seen.push_back("up " + std::to_string(e.y)); };
  form->OnMouseEnter = [&] { seen.push_back("enter"); };
  form->OnMouseLeave = [&] { seen.push_back("leave"); };
  ISurfaceListener* l = window->surface_listener;
  // The form installs its own listener on the window and removes it when destroyed, which is why
  // the fixture can replace forms freely.
  ASSERT_EQ(l, &form->Listener());
  l->OnMouseEnter();
  l->OnMouseDown({MouseButton::Left, 0, 5, 6});
  l->OnMouseUp({MouseButton::Left, 0, 5, 6});
  l->OnMouseLeave();
  EXPECT_EQ(seen, (std::vector<std::string>{"enter", "down 5", "up 6", "leave"}));
  form.reset();
  EXPECT_EQ(window->surface_listener, nullptr);
}

}  // namespace
}  // namespace ambrelet

namespace ambrelet {
namespace {

TEST(PaintedFormSizing, AutoSizeFollowsTheBitmapAndBlendedBitmapsOverTheBackground) {
  fake::FakePlatform platform;
  auto w = platform.CreateWindow();
  auto* window = static_cast<fake::FakeWindow*>(w.get());
  window->SetBounds(Rect::FromBounds(3, 4, 50, 50));
  TZForm form(*w);
  form.SetAutoSize(true);
  int resizes = 0;
  form.OnBitmapResize = [&] { ++resizes; };
  form.SetBitmap(test::Solid(20, 10, 0x80FF0000));
  // Auto-size sets the window to the bitmap's 20 x 10 and keeps its 3, 4 position, without calling
  // OnBitmapResize outside an update bracket.
  EXPECT_EQ(window->bounds, Rect::FromBounds(3, 4, 20, 10));
  EXPECT_EQ(resizes, 0) << "reported only inside an update bracket";
  form.SetScaleMode(TScaleMode::smScale);
  form.SetScale(2.5f);
  form.BeginUpdate();
  form.Bitmap().SetSize(30, 10);
  form.EndUpdate();
  // At scale 2.5 the 30 x 10 bitmap needs 75 x 25, and the bracket reports the resize once.
  EXPECT_EQ(window->bounds, Rect::FromBounds(3, 4, 75, 25));
  EXPECT_EQ(resizes, 1);

  // A blended bitmap is drawn over the background colour.
  form.SetAutoSize(false);
  form.SetScaleMode(TScaleMode::smStretch);
  Bitmap32 half = test::Solid(4, 4, 0x80FF0000);
  half.SetDrawMode(DrawMode::dmBlend);
  form.SetBitmap(half);
  form.SetColor(0xFF0000);  // blue
  const Bitmap32* out = window->Paint();
  ASSERT_NE(out, nullptr);
  const std::uint32_t p = out->Pixel(10, 10);
  // Half-opaque red over the blue background leaves about half of each: red 0x80 and blue 0x7F.
  EXPECT_EQ((p >> 16) & 0xFF, 0x80u);
  EXPECT_EQ(p & 0xFF, 0x7Fu);
}

}  // namespace
}  // namespace ambrelet
