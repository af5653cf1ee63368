/*
 * A template shared by the skinned form and frame: it owns a KGraphic skin whose change callback
 * rebuilds image and outline. BuildSkinImage fits the prepared picture into the bitmap through the
 * derived FitSkin inside an update bracket, then signals one change. BuildWindowShape turns shape,
 * client area, bitmap and threshold into a region for the surface, so it runs after the image is
 * built.
 */
#include "skin/TWexSkinned.h"

#include <vector>

#include "skin/SkinShape.h"

namespace ambrelet {

template <class Base>
template <class Port>
TWexSkinned<Base>::TWexSkinned(Port& port, KMediaList* media, int corner)
    : Base(port), skin_(media), corner_(corner) {
  // The callback captures this, so the destructor clears it.
  skin_.OnSkinChange = [this] { SkinChanged(); };
}

template <class Base>
TWexSkinned<Base>::~TWexSkinned() {
  skin_.OnSkinChange = nullptr;
}

template <class Base>
void TWexSkinned<Base>::SetShape(std::uint8_t shape) {
  shape_ = shape;
  // Nine-part skins are shown at bitmap size (smNormal); a plain picture is stretched to the
  // client (smStretch).
  this->SetScaleMode(skin_.StretchParts() ? TScaleMode::smNormal : TScaleMode::smStretch);
  BuildSkinImage();
  BuildWindowShape();
}

template <class Base>
void TWexSkinned<Base>::SetAlphaThreshold(int threshold) {
  if (threshold == alpha_threshold_) return;
  alpha_threshold_ = threshold;
  if (shape_ == kShapeNone || shape_ == kShapeAlpha) BuildWindowShape();
}

template <class Base>
void TWexSkinned<Base>::SkinChanged() {
  // An empty bitmap first takes the prepared picture itself.
  if (this->Bitmap().Empty()) this->Bitmap() = skin_.GetPrepared();
  this->SetScaleMode(skin_.StretchParts() ? TScaleMode::smNormal : TScaleMode::smStretch);
  BuildSkinImage();
  BuildWindowShape();
}

template <class Base>
void TWexSkinned<Base>::BuildSkinImage() {
  if (skin_.PictureName().empty()) return;
  const Rect client = this->GetClientArea();
  Bitmap32& bitmap = this->Bitmap();
  bitmap.BeginUpdate();
  FitSkin(bitmap, skin_.GetPrepared(), {client.Width(), client.Height()});
  bitmap.EndUpdate();
  bitmap.Changed();
}

template <class Base>
void TWexSkinned<Base>::BuildWindowShape() {
  const std::optional<std::vector<Rect>> rects =
      ShapeRegion(shape_, this->GetClientArea(), this->Bitmap(), alpha_threshold_, corner_);
  // No rects gives the surface a null region.
  this->Surface().SetRegion(rects ? &*rects : nullptr);
  // Redraw at once, from a freshly composed image.
  this->Invalidate();
}

template <class Base>
void TWexSkinned<Base>::RebuildForSize() {
  const bool named = !skin_.PictureName().empty();
  // An alpha outline needs the picture, so nothing is rebuilt without one; other shapes still get
  // an outline for the new client area.
  if (shape_ == kShapeAlpha) {
    if (named) {
      BuildSkinImage();
      BuildWindowShape();
    }
  } else {
    if (named) BuildSkinImage();
    BuildWindowShape();
  }
}

// The templates are defined here, so both bases and their constructors are instantiated
// explicitly.
template class TWexSkinned<TZForm>;
template TWexSkinned<TZForm>::TWexSkinned(IWindow&, KMediaList*, int);
template class TWexSkinned<TZFrame>;
template TWexSkinned<TZFrame>::TWexSkinned(IImageControl&, KMediaList*, int);

}  // namespace ambrelet
