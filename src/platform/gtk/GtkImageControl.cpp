#include "platform/gtk/GtkImageControl.h"

#include "platform/gtk/GtkSkinInput.h"

namespace ambrelet::gtk {

namespace {
GtkWidget* NewArea() {
  GtkWidget* area = NewSkinButtonArea();
  gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                  GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_KEY_PRESS_MASK |
                                  GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK);
  gtk_widget_set_app_paintable(area, TRUE);
  gtk_widget_set_can_focus(area, TRUE);
  return area;
}

bool IsPressKey(guint key) {
  switch (key) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      return true;
    default:
      return false;
  }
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
  g_signal_connect(area, "key-press-event", G_CALLBACK(&GtkImageControl::OnKey), this);
  g_signal_connect(area, "key-release-event", G_CALLBACK(&GtkImageControl::OnKey), this);
  g_signal_connect(area, "focus-in-event", G_CALLBACK(&GtkImageControl::OnFocus), this);
  g_signal_connect(area, "focus-out-event", G_CALLBACK(&GtkImageControl::OnFocus), this);
  SetAccessibleButton(area, this);
}

GtkImageControl::~GtkImageControl() {
  listener_ = nullptr;
  SetAccessibleButton(Root(), nullptr);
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
  // Kept to clip our drawing (see OnDraw).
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
  // The size the core was last told (see the skinned window).
  const int w = self->size_.width, h = self->size_.height;
  const Bitmap32* buffer = self->listener_->OnPaint(w, h);
  if (!buffer || buffer->Empty()) return TRUE;
  // GTK 3 draws child widgets through the top-level's frame and does not
  // clip them by the child window's shape: we clip ourselves.
  self->staging_.Paint(cr, widget, *buffer, w, h, self->region_);
  if (gtk_widget_has_visible_focus(widget)) {
    // The focus ring: a dotted line one pixel in from the edge, black and
    // white by turns so that it shows on any picture, inside the outline.
    cairo_save(cr);
    if (self->region_) {
      gdk_cairo_region(cr, self->region_);
      cairo_clip(cr);
    }
    const double dash[] = {2.0};
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, 1.5, 1.5, w - 3.0, h - 3.0);
    cairo_set_dash(cr, dash, 1, 0.0);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke_preserve(cr);
    cairo_set_dash(cr, dash, 1, 2.0);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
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
  // A focused button keeps its pointer-over picture when the pointer goes.
  if (!self->pointer_.Inside() && self->focus_shown_) return FALSE;
  ForwardCrossing(*self->listener_, self->pointer_.Inside());
  return FALSE;
}

void GtkImageControl::AccessibleClick() {
  if (listener_ && IsEnabled()) listener_->OnClick();
}

gboolean GtkImageControl::OnKey(GtkWidget* widget, GdkEventKey* event, gpointer self_ptr) {
  auto* self = static_cast<GtkImageControl*>(self_ptr);
  if (!IsPressKey(event->keyval)) return FALSE;
  const bool press = event->type == GDK_KEY_PRESS;
  // A held key repeats its presses: one click per press.
  const bool first = press && !self->key_held_;
  self->key_held_ = press;
  if (first && self->listener_ && gtk_widget_is_sensitive(widget)) self->listener_->OnClick();
  return TRUE;
}

gboolean GtkImageControl::OnFocus(GtkWidget* widget, GdkEventFocus* event, gpointer self_ptr) {
  auto* self = static_cast<GtkImageControl*>(self_ptr);
  self->key_held_ = false;
  gtk_widget_queue_draw(widget);
  // Reached by the keyboard, the button looks as it does under the
  // pointer (its "Touched" picture), so an author's skin shows the focus
  // with the picture it already has; a focus given without a key (the
  // window opening) shows nothing.
  const bool show = event->in && gtk_widget_has_visible_focus(widget);
  if (show == self->focus_shown_) return FALSE;
  self->focus_shown_ = show;
  if (!self->pointer_.Inside() && self->listener_) ForwardCrossing(*self->listener_, show);
  return FALSE;
}

}  // namespace ambrelet::gtk
