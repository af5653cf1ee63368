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

// What a skinned surface (the window or an image control) keeps between
// pointer events, and the events in the core's terms.
class PointerTracker {
 public:
  // A press, the pressed button counted among the held ones.
  MouseEvent Press(GtkWidget* widget, const GdkEventButton* event) {
    MouseEvent e = EventOf(widget, event);
    if (e.button == MouseButton::Left) e.shift |= kShiftLeft;
    if (e.button == MouseButton::Right) e.shift |= kShiftRight;
    if (e.button == MouseButton::Middle) e.shift |= kShiftMiddle;
    if (e.button == MouseButton::Left) left_pressed_ = true;
    return e;
  }
  // A release; click tells whether it ends a left press inside client.
  MouseEvent Release(GtkWidget* widget, const GdkEventButton* event, const Rect& client, bool& click) {
    MouseEvent e = EventOf(widget, event);
    click = e.button == MouseButton::Left && left_pressed_ && client.Contains(e.x, e.y);
    if (e.button == MouseButton::Left) left_pressed_ = false;
    return e;
  }
  // Enter or leave; false when the pointer was already on that side.
  bool Cross(const GdkEventCrossing* event) {
    const bool enter = event->type == GDK_ENTER_NOTIFY;
    if (enter == inside_) return false;
    inside_ = enter;
    return true;
  }
  bool Inside() const { return inside_; }
  bool LeftHeld() const { return left_pressed_; }

 private:
  static MouseEvent EventOf(GtkWidget* widget, const GdkEventButton* event) {
    MouseEvent e;
    e.button = ButtonOf(event->button);
    e.shift = ShiftOf(event->state);
    WidgetCoords(widget, event->x_root, event->y_root, e.x, e.y);
    return e;
  }

  bool left_pressed_ = false;
  bool inside_ = false;
};

// Hands a pointer move and an enter or leave to the listener.
inline void ForwardMotion(ISurfaceListener& listener, GtkWidget* widget, const GdkEventMotion* event) {
  int x, y;
  WidgetCoords(widget, event->x_root, event->y_root, x, y);
  listener.OnMouseMove(ShiftOf(event->state), x, y);
}
inline void ForwardCrossing(ISurfaceListener& listener, bool entered) {
  if (entered) {
    listener.OnMouseEnter();
  } else {
    listener.OnMouseLeave();
  }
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
  // At a scale above 1 each pixel becomes a block: a smoothing filter
  // would mix the key colour of cut-outs into the visible edges.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_surface_destroy(surface);
}

}  // namespace ambrelet::gtk
