#pragma once
// The composed skin on its way to the screen: an image at device pixels
// (the skin enlarged by the widget's scale factor, pixel by pixel), kept
// from frame to frame and brought up to date only where a frame repaints.
// Cairo would otherwise scale the skin at every frame with a filter that
// mixes the key colour of the cut-outs into the visible edges.

#include <gtk/gtk.h>

#include "base/Bitmap32.h"

namespace ambrelet::gtk {

class SkinStaging {
 public:
  SkinStaging() = default;
  ~SkinStaging() { Drop(); }
  SkinStaging(const SkinStaging&) = delete;
  SkinStaging& operator=(const SkinStaging&) = delete;

  // Paints the top-left width × height (logical pixels) of skin into cr,
  // which draws widget. outline, when given, clips what is painted.
  void Paint(cairo_t* cr, GtkWidget* widget, const Bitmap32& skin, int width, int height,
             const cairo_region_t* outline = nullptr);
  void Drop();
  // Device pixels per logical pixel of the image kept (1 before the first).
  int Scale() const { return scale_; }

 private:
  cairo_surface_t* surface_ = nullptr;
  int scale_ = 1;
  int width_ = 0;   // logical size of the kept image
  int height_ = 0;
};

}  // namespace ambrelet::gtk
