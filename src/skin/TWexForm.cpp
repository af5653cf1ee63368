#include "skin/TWexForm.h"

#include "skin/SkinShape.h"

namespace ambrelet {

TWexForm::TWexForm(IWindow& window, KMediaList* media) : TWexSkinned(window, media, kCorner) {}

void TWexForm::FitSkin(Bitmap32& bitmap, const Bitmap32& g, Size size) {
  const int w = size.width, h = size.height;
  if (skin_.StretchParts()) {
    const auto parts = NineParts({g.Width(), g.Height()}, size, skin_.InnerRect, false);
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
}

void TWexForm::SizeChanged() {
  RebuildForSize();
  TZForm::SizeChanged();
}

}  // namespace ambrelet
