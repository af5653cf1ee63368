#include "skin/TWexForm.h"

#include "skin/SkinShape.h"

namespace ambrelet {

TWexForm::TWexForm(IWindow& window, KMediaList* media) : TWexSkinned(window, media, kCorner) {}

void TWexForm::FitSkin(Bitmap32& bitmap, const Bitmap32& g, Size size) {
  const int w = size.width, h = size.height;
  const Size picture{g.Width(), g.Height()};
  // An opaque picture drawn unscaled is the image itself: it is shared,
  // not copied (the window at its designed size holds no second skin).
  const bool unscaled = size == picture && g.GetDrawMode() == DrawMode::dmOpaque;
  if (skin_.StretchParts()) {
    const auto parts = NineParts(picture, size, skin_.InnerRect, false);
    // Clearing what the parts paint over anyway would cost a pass over
    // the whole image at every step of a resize.
    if (NinePartsCoverWindow(parts, picture)) {
      // At the picture's size every part lands where it is taken from.
      if (unscaled) {
        bitmap.SharePixels(g);
        return;
      }
      bitmap.SetSizeToOverwrite(w, h);
    } else {
      bitmap.SetSize(w, h);
    }
    for (const StretchPart& part : parts) bitmap.StretchDraw(part.dest, part.source, g);
  } else if (shape_ < kShapeAlpha) {
    // The window stretches it when painting (smStretch).
    if (g.GetDrawMode() == DrawMode::dmOpaque) {
      bitmap.SharePixels(g);
      return;
    }
    bitmap.SetSize(g.Width(), g.Height());
    bitmap.Draw(0, 0, g);
  } else if (shape_ == kShapeAlpha) {
    // At the window's size, so that the outline can be taken from it.
    if (unscaled) {
      bitmap.SharePixels(g);
      return;
    }
    bitmap.SetSize(w, h);
    bitmap.StretchDraw({0, 0, w, h}, {0, 0, g.Width(), g.Height()}, g);
  }
}

void TWexForm::SizeChanged() {
  RebuildForSize();
  TZForm::SizeChanged();
}

}  // namespace ambrelet
