/*
 * Makes a frame act as a four-state image button. The frame's mouse callbacks drive BEnter, BExit,
 * BDown and BUp, which choose a state only while the button is enabled. ShowImageState then swaps
 * the skin picture and resizes to it. The MouseDown and MouseUp overrides track the left button
 * before passing the event on to the frame.
 */
#include "skin/TWexButton.h"

namespace ambrelet {

namespace {
int& ButtonCounter() {
  static int counter = 0;
  return counter;
}
}  // namespace

TWexButton::TWexButton(IImageControl& control, KMediaList* media) : TWexFrame(control, media) {
  // The counter is shared by every button in the process and is never reset.
  name_ = "Vellumkite" + std::to_string(++ButtonCounter());
  OnMouseEnter = [this] { BEnter(); };
  OnMouseLeave = [this] { BExit(); };
  OnMouseUp = [this](const MouseEvent& e) { BUp(e); };
  TWexFrame::OnMouseDown = [this](const MouseEvent& e) { BDown(e); };
}

bool TWexButton::IsEnabled() const { return Control().IsEnabled(); }

void TWexButton::SetEnabled(bool enabled) {
  // The picture changes before the control's enabled state does, so it is shown even while the
  // control is still in its old state.
  ShowImageState(enabled ? kNormal : kDisabled);
  Control().SetEnabled(enabled);
}

void TWexButton::ShowImageState(std::uint8_t state) {
  if (state > kDisabled) return;
  const std::string& name = images_[state];
  // An empty slot, or the picture already shown, leaves everything as it is, including the size.
  if (name.empty() || name == Skin().PictureName()) return;
  Skin().SetPictureName(name);
  const Bitmap32& shown = Skin().GetPrepared();
  const Rect b = Control().GetBounds();
  // Keeps the top-left corner and takes the prepared picture's width and height.
  SetBounds(Rect::FromBounds(b.left, b.top, shown.Width(), shown.Height()));
}

void TWexButton::BEnter() {
  if (IsEnabled()) ShowImageState(kOver);
}

void TWexButton::BExit() {
  // Leaving while the left button is held keeps the pressed picture.
  if (IsEnabled()) ShowImageState(left_held_ ? kPressed : kNormal);
}

void TWexButton::BDown(const MouseEvent&) {
  if (IsEnabled()) ShowImageState(kPressed);
}

void TWexButton::BUp(const MouseEvent& e) {
  // A release inside the client area shows the over picture; a release outside shows the normal
  // one.
  if (IsEnabled()) ShowImageState(GetClientArea().Contains(e.x, e.y) ? kOver : kNormal);
}

void TWexButton::MouseDown(const MouseEvent& e) {
  // Only the left button sets the flag that BExit reads.
  if (e.button == MouseButton::Left) left_held_ = true;
  TWexFrame::MouseDown(e);
}

void TWexButton::MouseUp(const MouseEvent& e) {
  if (e.button == MouseButton::Left) left_held_ = false;
  TWexFrame::MouseUp(e);
}

}  // namespace ambrelet
