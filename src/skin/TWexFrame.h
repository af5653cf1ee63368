#pragma once
// A skinned child window (the base of the image button).

#include "skin/TWexSkinned.h"

namespace ambrelet {

class TWexFrame : public TWexSkinned<TZFrame> {
 public:
  explicit TWexFrame(IImageControl& control, KMediaList* media = nullptr);

  static constexpr int kCorner = 4;

 protected:
  // Without stretched parts the whole picture is stretched to the
  // control's size whatever the shape.
  void FitSkin(Bitmap32& bitmap, const Bitmap32& picture, Size size) override;
  void SizeChanged() override;
};

}  // namespace ambrelet
