#pragma once
// A skinned top-level window: its picture comes from a skin picture, is
// stretched to the window's size and gives the window its outline.

#include "skin/TWexSkinned.h"

namespace ambrelet {

class TWexForm : public TWexSkinned<TZForm> {
 public:
  explicit TWexForm(IWindow& window, KMediaList* media = nullptr);

  // Rounded-corner ellipse of shape 2.
  static constexpr int kCorner = 10;

 protected:
  void FitSkin(Bitmap32& bitmap, const Bitmap32& picture, Size size) override;
  void SizeChanged() override;
};

}  // namespace ambrelet
