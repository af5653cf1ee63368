#include "platform/gtk/GtkImageControl.h"

#include "platform/gtk/GtkSkinInput.h"

namespace ambrelet::gtk {

namespace {
GtkWidget* NewArea() {
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                  GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
  gtk_widget_set_app_paintable(area, TRUE);
  return area;
}
}  // namespace

GtkImageControl::GtkImageControl() : GtkControl(NewArea()) {
  GtkWidget* area = Root();
  g_signal_connect(area, "draw", G_CALLBACK(&GtkImageControl::OnDraw), this);
  g_signal_connect(area, "size-allocate", G_CALLBACK(&GtkImageControl::OnSizeAllocate), this);
  g_signal_connect(area, "button-press-event", G_CALLBACK(&GtkImageControl::OnButtonPress), this);
  g_signal_connect(area, "button-release-event", G_CALLBACK(&GtkImageControl::OnButtonRelease), this);
  g_signal_connect(area, "motion-notify-event", G_CALLBACK(&GtkImageControl::OnMotion), this);
  g_signal_connect(area, "enter-notify-event", G_CALLBACK(&GtkImageControl::OnCrossing), this);
  g_signal_connect(area, "leave-notify-event", G_CALLBACK(&GtkImageControl::OnCrossing), this);
}

GtkImageControl::~GtkImageControl() {
  listener_ = nullptr;
  g_signal_handlers_disconnect_by_data(Root(), this);
  if (region_) cairo_region_destroy(region_);
}

void GtkImageControl::SetBounds(const Rect& bounds) {
  GtkControl::SetBounds(bounds);
  // The core learns the new size now; the allocation confirms it later.
  const Size now{bounds.Width(), bounds.Height()};
  if (now == size_) return;
  size_ = now;
  if (listener_) listener_->OnResize(now.width, now.height);
}

void GtkImageControl::SetRegion(const std::vector<Rect>* rects) {
  cairo_region_t* shape = RegionOf(rects);
  gtk_widget_shape_combine_region(Root(), shape);
  gtk_widget_input_shape_combine_region(Root(), shape);
  // GTK 3 draws child widgets through the top-level's frame and does not
  // clip them by the child window's shape: we clip ourselves.
  if (region_) cairo_region_destroy(region_);
  region_ = shape;
  gtk_widget_queue_draw(Root());
}

void GtkImageControl::SetTooltip(const std::string& text) {
  gtk_widget_set_tooltip_text(Root(), text.empty() ? nullptr : text.c_str());
}

gboolean GtkImageControl::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self_ptr) {
  auto* self = static_cast<GtkImageControl*>(self_ptr);
  if (!self->listener_) return FALSE;
  (void)widget;
  // The size the core was last told (see the skinned window).
  const int w = self->size_.width, h = self->size_.height;
  const Bitmap32* buffer = self->listener_->OnPaint(w, h);
  if (self->region_) {
    gdk_cairo_region(cr, self->region_);
    cairo_clip(cr);
  }
  PaintBuffer(cr, buffer, w, h);
  return TRUE;
}

void GtkImageControl::OnSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer self_ptr) {
  auto* self = static_cast<GtkImageControl*>(self_ptr);
  const Size now{allocation->width, allocation->height};
  if (now == self->size_) return;
  self->size_ = now;
  if (self->listener_) self->listener_->OnResize(now.width, now.height);
}

gboolean GtkImageControl::OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer self_ptr) {
  auto* self = static_cast<GtkImageControl*>(self_ptr);
  if (event->type != GDK_BUTTON_PRESS) return TRUE;
  const MouseEvent e = self->pointer_.Press(widget, event);
  if (self->listener_) self->listener_->OnMouseDown(e);
  return TRUE;  // a press on the button is not a press on the window
}

gboolean GtkImageControl::OnButtonRelease(GtkWidget* widget, GdkEventButton* event, gpointer self_ptr) {
  auto* self = static_cast<GtkImageControl*>(self_ptr);
  const Rect client{0, 0, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)};
  bool click = false;
  const MouseEvent e = self->pointer_.Release(widget, event, client, click);
  // The click comes first: its handler may disable or re-skin the button
  // and the release then sees that.
  if (click && self->listener_) self->listener_->OnClick();
  if (self->listener_) self->listener_->OnMouseUp(e);
  return TRUE;
}

gboolean GtkImageControl::OnMotion(GtkWidget* widget, GdkEventMotion* event, gpointer self_ptr) {
  auto* self = static_cast<GtkImageControl*>(self_ptr);
  if (!self->listener_) return FALSE;
  ForwardMotion(*self->listener_, widget, event);
  return TRUE;
}

gboolean GtkImageControl::OnCrossing(GtkWidget*, GdkEventCrossing* event, gpointer self_ptr) {
  auto* self = static_cast<GtkImageControl*>(self_ptr);
  if (!self->pointer_.Cross(event) || !self->listener_) return FALSE;
  ForwardCrossing(*self->listener_, self->pointer_.Inside());
  return FALSE;
}

}  // namespace ambrelet::gtk
