#pragma once
// An image button with four pictures (normal, pointer over, pressed,
// disabled) that follows the mouse and takes the size of the picture it
// shows.

#include <cstdint>
#include <string>

#include "skin/TWexFrame.h"

namespace ambrelet {

class TWexButton : public TWexFrame {
 public:
  enum : std::uint8_t { kNormal = 0, kOver = 1, kPressed = 2, kDisabled = 3 };

  // Wires OnMouseEnter/Leave/Up/Down to BEnter/BExit/BUp/BDown. OnClick
  // and OnMouseDown may be rewired by the owner.
  explicit TWexButton(IImageControl& control, KMediaList* media = nullptr);

  // Storing a name changes nothing shown until the next state change.
  const std::string& ImageNormal() const { return images_[kNormal]; }
  const std::string& ImageOver() const { return images_[kOver]; }
  const std::string& ImagePressed() const { return images_[kPressed]; }
  const std::string& ImageDisabled() const { return images_[kDisabled]; }
  void SetImageNormal(const std::string& name) { images_[kNormal] = name; }
  void SetImageOver(const std::string& name) { images_[kOver] = name; }
  void SetImagePressed(const std::string& name) { images_[kPressed] = name; }
  void SetImageDisabled(const std::string& name) { images_[kDisabled] = name; }

  // "Vellumkite<n>", n running from 1 in the process.
  const std::string& Name() const { return name_; }

  bool IsEnabled() const;
  // Shows the normal (true) or disabled (false) picture, then enables or
  // disables the control.
  void SetEnabled(bool enabled);

  // Shows the picture of state and takes its size; a state without a
  // picture keeps the current one.
  virtual void ShowImageState(std::uint8_t state);
  // The default mouse handlers; they act only while enabled.
  virtual void BEnter();
  virtual void BExit();
  virtual void BUp(const MouseEvent& e);
  virtual void BDown(const MouseEvent& e);


 protected:
  // Remember whether the left button is held on the button (for BExit).
  void MouseDown(const MouseEvent& e) override;
  void MouseUp(const MouseEvent& e) override;

 private:
  std::string images_[4];
  std::string name_;
  bool left_held_ = false;
};

}  // namespace ambrelet
