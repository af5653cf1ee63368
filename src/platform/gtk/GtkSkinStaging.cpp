#include "platform/gtk/GtkSkinStaging.h"

#include <algorithm>
#include <cmath>

#include "base/PixelScale.h"
#include "platform/gtk/GtkSkinInput.h"

namespace ambrelet::gtk {

void SkinStaging::Drop() {
  if (surface_) cairo_surface_destroy(surface_);
  surface_ = nullptr;
}

void SkinStaging::Paint(cairo_t* cr, GtkWidget* widget, const Bitmap32& skin, int width, int height,
                        const cairo_region_t* outline) {
  const int w = std::min(width, skin.Width()), h = std::min(height, skin.Height());
  if (w <= 0 || h <= 0) return;
  const int scale = std::max(1, gtk_widget_get_scale_factor(widget));
  // The image reaches the X server as one made for it (shared memory where
  // the server offers it). Cairo would otherwise copy the pixels into such
  // an image of its own at every frame, and now and then make that afresh,
  // page faults and all, so that the frame missed its tick. It is kept
  // while the size fits; made again for another size, it gets room for a
  // drag to grow the window by a quarter. The first one, made while the
  // window opens, does not: each 4 KiB of it costs a page fault before
  // the first frame.
  const bool resizing = surface_ != nullptr;
  if (surface_ && (scale != scale_ || width_ < w || height_ < h || width_ / 2 > w || height_ / 2 > h)) Drop();
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!surface_ && window) {
    const int room_w = resizing ? w / 4 : 0, room_h = resizing ? h / 4 : 0;
    // The size is in device pixels; the surface then counts logical ones.
    surface_ = gdk_window_create_similar_image_surface(window, CAIRO_FORMAT_RGB24, (w + room_w) * scale,
                                                       (h + room_h) * scale, scale);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
      Drop();
    } else {
      scale_ = scale;
      width_ = w + room_w;
      height_ = h + room_h;
    }
  }
  if (!surface_) {
    if (outline) {
      gdk_cairo_region(cr, outline);
      cairo_clip(cr);
    }
    PaintBuffer(cr, &skin, width, height);
    return;
  }
  // Waits, if need be, until the server has read the last frame's pixels.
  cairo_surface_flush(surface_);
  std::uint8_t* data = cairo_image_surface_get_data(surface_);
  const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface_));
  // Only the part GTK repaints (in logical pixels, widened to whole ones).
  cairo_rectangle_list_t* parts = cairo_copy_clip_rectangle_list(cr);
  const bool listed = parts->status == CAIRO_STATUS_SUCCESS;
  const int count = listed ? parts->num_rectangles : 1;
  for (int i = 0; i < count; ++i) {
    Rect part{0, 0, w, h};
    if (listed) {
      const cairo_rectangle_t& r = parts->rectangles[i];
      part = {std::max(0, static_cast<int>(std::floor(r.x))), std::max(0, static_cast<int>(std::floor(r.y))),
              std::min(w, static_cast<int>(std::ceil(r.x + r.width))),
              std::min(h, static_cast<int>(std::ceil(r.y + r.height)))};
    }
    const Rect done = EnlargePart(skin, part, scale_, data, stride);
    if (!done.Empty()) cairo_surface_mark_dirty_rectangle(surface_, done.left, done.top, done.Width(), done.Height());
  }
  cairo_rectangle_list_destroy(parts);
  cairo_save(cr);
  if (outline) {
    gdk_cairo_region(cr, outline);
    cairo_clip(cr);
  }
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, surface_, 0, 0);
  // Same scale on both sides: a pixel-for-pixel copy.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace ambrelet::gtk
