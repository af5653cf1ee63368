#pragma once
// A skinned child window (the base of the image button).

#include <cstdint>

#include "skin/KGraphic.h"
#include "skin/TZFrame.h"

namespace ambrelet {

class TWexFrame : public TZFrame {
 public:
  explicit TWexFrame(IImageControl& control, KMediaList* media = nullptr);
  ~TWexFrame() override;

  KGraphic& Skin() { return skin_; }
  std::uint8_t Shape() const { return shape_; }
  void SetShape(std::uint8_t shape);
  int AlphaThreshold() const { return alpha_threshold_; }
  void SetAlphaThreshold(int threshold);

  // Without stretched parts the whole picture is stretched to the
  // control's size whatever the shape.
  virtual void BuildSkinImage();
  virtual void BuildWindowShape();

  static constexpr int kCorner = 4;

 protected:
  void SkinChanged();
  void SizeChanged() override;

 private:
  KGraphic skin_;
  std::uint8_t shape_ = 0;
  int alpha_threshold_ = 0;
};

}  // namespace ambrelet
