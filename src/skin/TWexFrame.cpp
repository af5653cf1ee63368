#include "skin/TWexFrame.h"

#include <vector>

#include "skin/SkinShape.h"

namespace ambrelet {

TWexFrame::TWexFrame(IImageControl& control, KMediaList* media) : TZFrame(control), skin_(media) {
  skin_.OnSkinChange = [this] { SkinChanged(); };
}

TWexFrame::~TWexFrame() { skin_.OnSkinChange = nullptr; }

void TWexFrame::SetShape(std::uint8_t shape) {
  shape_ = shape;
  SetScaleMode(skin_.StretchParts() ? TScaleMode::smNormal : TScaleMode::smStretch);
  BuildSkinImage();
  BuildWindowShape();
}

void TWexFrame::SetAlphaThreshold(int threshold) {
  if (threshold == alpha_threshold_) return;
  alpha_threshold_ = threshold;
  if (shape_ == kShapeNone || shape_ == kShapeAlpha) BuildWindowShape();
}

void TWexFrame::SkinChanged() {
  if (Bitmap().Empty()) Bitmap() = skin_.GetPrepared();
  SetScaleMode(skin_.StretchParts() ? TScaleMode::smNormal : TScaleMode::smStretch);
  BuildSkinImage();
  BuildWindowShape();
}

void TWexFrame::BuildSkinImage() {
  if (skin_.PictureName().empty()) return;
  const Bitmap32& g = skin_.GetPrepared();
  const Rect client = GetClientArea();
  const int w = client.Width(), h = client.Height();
  Bitmap32& bitmap = Bitmap();
  bitmap.BeginUpdate();
  if (skin_.StretchParts()) {
    bitmap.SetSize(w, h);
    for (const StretchPart& part : NineParts({g.Width(), g.Height()}, {w, h}, skin_.InnerRect, true))
      bitmap.StretchDraw(part.dest, part.source, g);
  } else {
    bitmap.SetSize(w, h);
    bitmap.StretchDraw({0, 0, w, h}, {0, 0, g.Width(), g.Height()}, g);
  }
  bitmap.EndUpdate();
  bitmap.Changed();
}

void TWexFrame::BuildWindowShape() {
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

void TWexFrame::SizeChanged() {
  TZFrame::SizeChanged();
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
}

}  // namespace ambrelet
