#pragma once
// A skinned top-level window: its picture comes from a skin picture, is
// stretched to the window's size and gives the window its outline.

#include <cstdint>

#include "skin/KGraphic.h"
#include "skin/TZForm.h"

namespace ambrelet {

class TWexForm : public TZForm {
 public:
  explicit TWexForm(IWindow& window, KMediaList* media = nullptr);
  ~TWexForm() override;

  KGraphic& Skin() { return skin_; }
  std::uint8_t Shape() const { return shape_; }
  // Always rebuilds the image and the outline, even for the same value.
  void SetShape(std::uint8_t shape);
  int AlphaThreshold() const { return alpha_threshold_; }
  // Rebuilds the outline (shapes 3 and 4) only when the value changes.
  void SetAlphaThreshold(int threshold);

  // Fills Bitmap from the prepared skin picture.
  virtual void BuildSkinImage();
  // Hands the outline of Shape to the window.
  virtual void BuildWindowShape();

  // Rounded-corner ellipse of shape 2.
  static constexpr int kCorner = 10;

 protected:
  void SkinChanged();
  void SizeChanged() override;

 private:
  KGraphic skin_;
  std::uint8_t shape_ = 0;
  int alpha_threshold_ = 0;
};

}  // namespace ambrelet
