#pragma once
// Translating GDK pointer events into the core's terms, shared by the
// skinned window and the image control.

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

#include "platform/ports/Widgets.h"
#include "base/Bitmap32.h"

namespace ambrelet::gtk {

inline MouseButton ButtonOf(guint button) {
  switch (button) {
    case 2: return MouseButton::Middle;
    case 3: return MouseButton::Right;
    default: return MouseButton::Left;
  }
}

inline ShiftState ShiftOf(guint state) {
  ShiftState s = 0;
  if (state & GDK_SHIFT_MASK) s |= kShiftShift;
  if (state & GDK_MOD1_MASK) s |= kShiftAlt;
  if (state & GDK_CONTROL_MASK) s |= kShiftCtrl;
  if (state & GDK_BUTTON1_MASK) s |= kShiftLeft;
  if (state & GDK_BUTTON2_MASK) s |= kShiftMiddle;
  if (state & GDK_BUTTON3_MASK) s |= kShiftRight;
  return s;
}

// Position of a pointer event relative to widget, whichever GdkWindow of
// it (or of a child) the event was delivered to.
inline void WidgetCoords(GtkWidget* widget, double x_root, double y_root, int& x, int& y) {
  GdkWindow* window = gtk_widget_get_window(widget);
  int ox = 0, oy = 0;
  if (window) gdk_window_get_origin(window, &ox, &oy);
  if (!gtk_widget_get_has_window(widget)) {
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    ox += a.x;
    oy += a.y;
  }
  x = static_cast<int>(x_root) - ox;
  y = static_cast<int>(y_root) - oy;
}

// The outline as a cairo region (nullptr: no outline). Owned by the caller.
inline cairo_region_t* RegionOf(const std::vector<Rect>* rects) {
  if (!rects) return nullptr;
  std::vector<cairo_rectangle_int_t> boxes;
  boxes.reserve(rects->size());
  for (const Rect& r : *rects) {
    if (r.Empty()) continue;
    boxes.push_back({r.left, r.top, r.Width(), r.Height()});
  }
  return cairo_region_create_rectangles(boxes.data(), static_cast<int>(boxes.size()));
}

// Copies the composed image in one block, ignoring its alpha byte: the
// outline (not alpha) decides what shows.
inline void PaintBuffer(cairo_t* cr, const Bitmap32* buffer, int width, int height) {
  if (!buffer || buffer->Empty()) return;
  const int w = std::min(width, buffer->Width()), h = std::min(height, buffer->Height());
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(buffer->Bits())), CAIRO_FORMAT_RGB24, w, h,
      buffer->Width() * 4);
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_surface_destroy(surface);
}

}  // namespace ambrelet::gtk
