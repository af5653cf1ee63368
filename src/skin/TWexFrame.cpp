/*
 * Fits a skin picture to a child control, either sharing the picture's pixels or stretching it
 * whole or in nine parts, and rebuilds image and outline after each size change.
 */
#include "skin/TWexFrame.h"

#include "skin/SkinShape.h"

namespace ambrelet {

TWexFrame::TWexFrame(IImageControl& control, KMediaList* media)
    : TWexSkinned(control, media, kCorner) {}

void TWexFrame::FitSkin(Bitmap32& bitmap, const Bitmap32& g, Size size) {
  const int w = size.width, h = size.height;
  // Sharing needs an opaque picture of exactly the client size with no nine-part stretching.
  if (!skin_.StretchParts() && w == g.Width() && h == g.Height() && g.GetDrawMode() == DrawMode::dmOpaque) {
    bitmap.SharePixels(g);  // unscaled: the picture itself, shared
    return;
  }
  bitmap.SetSize(w, h);
  if (skin_.StretchParts()) {
    for (const StretchPart& part : NineParts({g.Width(), g.Height()}, size, skin_.InnerRect, true))
      bitmap.StretchDraw(part.dest, part.source, g);
  } else {
    bitmap.StretchDraw({0, 0, w, h}, {0, 0, g.Width(), g.Height()}, g);
  }
}

void TWexFrame::SizeChanged() {
  // The base drops its cache before the rebuild reads the new size.
  TZFrame::SizeChanged();
  RebuildForSize();
}

}  // namespace ambrelet
