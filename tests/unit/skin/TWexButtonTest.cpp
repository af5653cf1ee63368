/*
 * Checks TWexButton by driving the fake image control's surface listener the way the platform
 * would, then reading which picture the button's skin shows and the bounds it gives its control.
 * The fixture registers four pictures of different sizes, wires them to the normal, over, pressed
 * and disabled states and starts in the normal one. The tests cover hover and press tracking,
 * releases outside the control, a missing over picture, the disabled state, the order of click and
 * release, a replaced mouse-down handler and the numbering of button names.
 */
#include "skin/TWexButton.h"

#include <gtest/gtest.h>

#include "SkinTestSupport.h"

namespace ambrelet {
namespace {

using test::PictureFolder;
using test::Solid;

class SkinButton : public ::testing::Test {
 protected:
  SkinButton() {
    folder.Add("n.bmp", Solid(40, 20, 0xFF000001));
    folder.Add("o.bmp", Solid(44, 22, 0xFF000002));
    folder.Add("p.bmp", Solid(40, 20, 0xFF000003));
    folder.Add("d.bmp", Solid(30, 20, 0xFF000004));
    auto c = platform.CreateImageControl();
    // The platform hands back a base-class control; the fixture owns it as the fake type so it can
    // read the recorded bounds, enabled flag and listener.
    control.reset(static_cast<fake::FakeImageControl*>(c.release()));
    // FromBounds takes x, y, width, height; the 1 x 1 size is a placeholder that the first shown
    // picture must replace while the position 7, 8 stays.
    control->SetBounds(Rect::FromBounds(7, 8, 1, 1));
    button = std::make_unique<TWexButton>(*control, &folder.media);
    button->SetImageNormal("n.bmp");
    button->SetImageOver("o.bmp");
    button->SetImagePressed("p.bmp");
    button->SetImageDisabled("d.bmp");
    button->ShowImageState(TWexButton::kNormal);
  }
  std::string Shown() { return button->Skin().PictureName(); }
  ISurfaceListener& L() { return *control->surface_listener; }
  MouseEvent At(int x, int y) { return {MouseButton::Left, kShiftLeft, x, y}; }

  PictureFolder folder;
  fake::FakePlatform platform;
  std::unique_ptr<fake::FakeImageControl> control;
  std::unique_ptr<TWexButton> button;
};

TEST_F(SkinButton, FollowsTheMouseAndTakesThePictureSize) {
  EXPECT_EQ(Shown(), "n.bmp");
  EXPECT_EQ(control->bounds, Rect::FromBounds(7, 8, 40, 20));
  L().OnMouseEnter();
  EXPECT_EQ(Shown(), "o.bmp");
  // The over picture is 44 x 22, so the control grows with it rather than keeping the normal 40 x
  // 20.
  EXPECT_EQ(control->bounds, Rect::FromBounds(7, 8, 44, 22));
  L().OnMouseDown(At(3, 3));
  EXPECT_EQ(Shown(), "p.bmp");
  // The click arrives before the release, and a release inside the control goes back to the over
  // picture because the mouse is still over it.
  L().OnClick();
  L().OnMouseUp(At(3, 3));
  EXPECT_EQ(Shown(), "o.bmp");
  L().OnMouseLeave();
  EXPECT_EQ(Shown(), "n.bmp");
  EXPECT_EQ(button->Bitmap().Pixel(0, 0), 0xFF000001u);
}

TEST_F(SkinButton, LeavingWhileHeldStaysPressedReleasingOutsideShowsNormal) {
  L().OnMouseEnter();
  L().OnMouseDown(At(3, 3));
  L().OnMouseLeave();
  EXPECT_EQ(Shown(), "p.bmp");
  // x = -5 lies left of the control, so releasing there drops straight to the normal picture.
  L().OnMouseUp(At(-5, 3));
  EXPECT_EQ(Shown(), "n.bmp");
  // Exactly on the right edge is outside too.
  L().OnMouseEnter();
  L().OnMouseDown(At(3, 3));
  // With a width of 40 the inside runs from 0 to 39, so x = 40 counts as outside.
  L().OnMouseUp(At(40, 3));
  EXPECT_EQ(Shown(), "n.bmp");
  // Only the left button presses; a right-button down and up leave the normal picture in place.
  L().OnMouseDown({MouseButton::Right, 0, 1, 1});
  L().OnMouseUp({MouseButton::Right, 0, 1, 1});
  L().OnMouseLeave();  // no left button held
  EXPECT_EQ(Shown(), "n.bmp");
}

TEST_F(SkinButton, MissingOverPictureKeepsTheNormalOne) {
  button->SetImageOver("");
  L().OnMouseEnter();
  EXPECT_EQ(Shown(), "n.bmp");
  EXPECT_EQ(control->bounds.Width(), 40);
}

TEST_F(SkinButton, DisabledIgnoresTheMouse) {
  // Disabling also disables the control and swaps to the 30-wide disabled picture, resizing the
  // control.
  button->SetEnabled(false);
  EXPECT_FALSE(control->enabled);
  EXPECT_EQ(Shown(), "d.bmp");
  EXPECT_EQ(control->bounds.Width(), 30);
  L().OnMouseEnter();
  L().OnMouseDown(At(1, 1));
  L().OnMouseUp(At(1, 1));
  L().OnMouseLeave();
  EXPECT_EQ(Shown(), "d.bmp");
  button->SetEnabled(true);
  EXPECT_EQ(Shown(), "n.bmp");
  EXPECT_TRUE(control->enabled);
}

TEST_F(SkinButton, ClickComesBeforeTheReleaseHandler) {
  // A click handler that disables the button leaves the disabled picture.
  button->OnClick = [&] { button->SetEnabled(false); };
  L().OnMouseEnter();
  L().OnMouseDown(At(2, 2));
  L().OnClick();
  L().OnMouseUp(At(2, 2));
  // The release after a disabling click handler must not restore the over picture.
  EXPECT_EQ(Shown(), "d.bmp");
}

TEST_F(SkinButton, MouseDownCanBeRewired) {
  int drags = 0;
  // A handler set on OnMouseDown takes the place of the pressed-state switch, which is why the
  // normal picture stays.
  button->OnMouseDown = [&](const MouseEvent&) { ++drags; };
  L().OnMouseDown(At(2, 2));
  EXPECT_EQ(drags, 1);
  EXPECT_EQ(Shown(), "n.bmp");
}

TEST_F(SkinButton, NamesRunThroughTheProcess) {
  auto c = platform.CreateImageControl();
  TWexButton second(*c, &folder.media);
  const std::string a = button->Name(), b = second.Name();
  // Names start with the 10-character prefix followed by a number, and each new button takes the
  // next one, so the counter is shared by all buttons in the process.
  ASSERT_EQ(a.rfind("Vellumkite", 0), 0u);
  EXPECT_EQ(std::stoi(b.substr(10)), std::stoi(a.substr(10)) + 1);
}

}  // namespace
}  // namespace ambrelet
