#include "skin/TWexForm.h"

#include <vector>

#include "skin/SkinShape.h"

namespace ambrelet {

TWexForm::TWexForm(IWindow& window, KMediaList* media) : TZForm(window), skin_(media) {
  skin_.OnSkinChange = [this] { SkinChanged(); };
}

TWexForm::~TWexForm() { skin_.OnSkinChange = nullptr; }

void TWexForm::SetShape(std::uint8_t shape) {
  shape_ = shape;
  SetScaleMode(skin_.StretchParts() ? TScaleMode::smNormal : TScaleMode::smStretch);
  BuildSkinImage();
  BuildWindowShape();
}

void TWexForm::SetAlphaThreshold(int threshold) {
  if (threshold == alpha_threshold_) return;
  alpha_threshold_ = threshold;
  if (shape_ == kShapeNone || shape_ == kShapeAlpha) BuildWindowShape();
}

void TWexForm::SkinChanged() {
  if (Bitmap().Empty()) Bitmap() = skin_.GetPrepared();
  SetScaleMode(skin_.StretchParts() ? TScaleMode::smNormal : TScaleMode::smStretch);
  BuildSkinImage();
  BuildWindowShape();
}

void TWexForm::BuildSkinImage() {
  if (skin_.PictureName().empty()) return;
  const Bitmap32& g = skin_.GetPrepared();
  const Rect client = GetClientArea();
  const int w = client.Width(), h = client.Height();
  Bitmap32& bitmap = Bitmap();
  bitmap.BeginUpdate();
  if (skin_.StretchParts()) {
    const auto parts = NineParts({g.Width(), g.Height()}, {w, h}, skin_.InnerRect, false);
    // Clearing what the parts paint over anyway would cost a pass over
    // the whole image at every step of a resize.
    if (NinePartsCoverWindow(parts, {g.Width(), g.Height()})) {
      bitmap.SetSizeToOverwrite(w, h);
    } else {
      bitmap.SetSize(w, h);
    }
    for (const StretchPart& part : parts) bitmap.StretchDraw(part.dest, part.source, g);
  } else if (shape_ < kShapeAlpha) {
    // The window stretches it when painting (smStretch).
    bitmap.SetSize(g.Width(), g.Height());
    bitmap.Draw(0, 0, g);
  } else if (shape_ == kShapeAlpha) {
    // At the window's size, so that the outline can be taken from it.
    bitmap.SetSize(w, h);
    bitmap.StretchDraw({0, 0, w, h}, {0, 0, g.Width(), g.Height()}, g);
  }
  bitmap.EndUpdate();
  bitmap.Changed();
}

void TWexForm::BuildWindowShape() {
  const Rect client = GetClientArea();
  const int w = client.Width(), h = client.Height();
  std::vector<Rect> rects;
  switch (shape_) {
    case kShapeEllipse:
      rects = EllipseRegion(w, h);
      break;
    case kShapeRoundRect:
      rects = RoundRectRegion(w, h, kCorner, kCorner);
      break;
    case kShapeNone:
      break;
    case kShapeAlpha:
      if (!Bitmap().Empty()) {
        rects = RegionFromAlpha(Bitmap(), alpha_threshold_);
        break;
      }
      [[fallthrough]];
    default:
      rects.push_back(client);
      break;
  }
  Surface().SetRegion(shape_ == kShapeNone ? nullptr : &rects);
  // Redraw at once, from a freshly composed image.
  Invalidate();
}

void TWexForm::SizeChanged() {
  const bool named = !skin_.PictureName().empty();
  if (shape_ == kShapeAlpha) {
    if (named) {
      BuildSkinImage();
      BuildWindowShape();
    }
  } else {
    if (named) BuildSkinImage();
    BuildWindowShape();
  }
  TZForm::SizeChanged();
}

}  // namespace ambrelet
