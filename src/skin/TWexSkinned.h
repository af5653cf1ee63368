#pragma once
// What the skinned window and the skinned control share: a skin picture
// that fills the bitmap and an outline (Shape) handed to the surface.
// Base is TZForm or TZFrame; the two differ only in how the picture is
// fitted (BuildSkinImage), the corner of the rounded outline, and whether
// the base hears of a new size before or after the rebuild.

#include <cstdint>

#include "skin/KGraphic.h"
#include "skin/TZForm.h"
#include "skin/TZFrame.h"

namespace ambrelet {

template <class Base>
class TWexSkinned : public Base {
 public:
  // port: the IWindow of a form, the IImageControl of a frame.
  template <class Port>
  TWexSkinned(Port& port, KMediaList* media, int corner);
  ~TWexSkinned() override;

  KGraphic& Skin() { return skin_; }
  std::uint8_t Shape() const { return shape_; }
  // Always rebuilds the image and the outline, even for the same value.
  void SetShape(std::uint8_t shape);
  int AlphaThreshold() const { return alpha_threshold_; }
  // Rebuilds the outline (shapes 3 and 4) only when the value changes.
  void SetAlphaThreshold(int threshold);

  // Fills Bitmap from the prepared skin picture (FitSkin) when a picture
  // is named.
  void BuildSkinImage();
  // Hands the outline of Shape to the surface.
  virtual void BuildWindowShape();

 protected:
  // Draws picture into bitmap for a client area of size: the window and
  // the control fit it their own way.
  virtual void FitSkin(Bitmap32& bitmap, const Bitmap32& picture, Size size) = 0;
  void SkinChanged();
  // The rebuild a new size needs (the derived SizeChanged calls the base's
  // own in its order).
  void RebuildForSize();

  KGraphic skin_;
  std::uint8_t shape_ = 0;
  int alpha_threshold_ = 0;

 private:
  int corner_;
};

extern template class TWexSkinned<TZForm>;
extern template class TWexSkinned<TZFrame>;

}  // namespace ambrelet
