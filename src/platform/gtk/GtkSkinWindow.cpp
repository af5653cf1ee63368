#include "platform/gtk/GtkSkinWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gtk/GtkAccessible.h"
#include "platform/gtk/GtkSkinInput.h"
#include "base/Bitmap32.h"

// A GtkFixed that asks for no size of its own. A plain GtkFixed requests
// the box around its children, and a top-level window cannot become
// smaller than its content's request: a skinned window could then never
// shrink below its web panel. It places anchored children itself (see
// IPlacedChild), so they follow a resize in the same frame.
typedef struct {
  GtkFixed parent;
} AmbreletFreeFixed;
typedef struct {
  GtkFixedClass parent_class;
} AmbreletFreeFixedClass;
G_DEFINE_TYPE(AmbreletFreeFixed, ambrelet_free_fixed, GTK_TYPE_FIXED)

static void ambrelet_free_fixed_preferred(GtkWidget*, gint* minimum, gint* natural) {
  *minimum = 1;
  *natural = 1;
}
static void ambrelet_free_fixed_allocate(GtkWidget* widget, GtkAllocation* allocation) {
  // What GtkFixed does (it has no window of its own), except for children
  // that say where they go.
  gtk_widget_set_allocation(widget, allocation);
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* item = children; item; item = item->next) {
    GtkWidget* child = GTK_WIDGET(item->data);
    if (!gtk_widget_get_visible(child)) continue;
    GtkRequisition least;
    gtk_widget_get_preferred_size(child, &least, nullptr);
    int x = 0, y = 0;
    gtk_container_child_get(GTK_CONTAINER(widget), child, "x", &x, "y", &y, nullptr);
    int w = least.width, h = least.height;
    if (auto* placed = static_cast<ambrelet::gtk::IPlacedChild*>(
            g_object_get_data(G_OBJECT(child), ambrelet::gtk::kPlacedChildKey))) {
      const ambrelet::Rect r = placed->BoundsIn({allocation->width, allocation->height});
      x = r.left;
      y = r.top;
      w = std::max(r.Width(), least.width);
      h = std::max(r.Height(), least.height);
    }
    GtkAllocation place{allocation->x + x, allocation->y + y, w, h};
    gtk_widget_size_allocate(child, &place);
  }
  g_list_free(children);
}
// Tab follows the stacking order, not GtkFixed's reading order by position.
static gboolean ambrelet_free_fixed_focus(GtkWidget* widget, GtkDirectionType direction) {
  if (direction == GTK_DIR_TAB_FORWARD || direction == GTK_DIR_TAB_BACKWARD)
    return ambrelet::gtk::FocusInStackingOrder(widget, direction);
  return GTK_WIDGET_CLASS(ambrelet_free_fixed_parent_class)->focus(widget, direction);
}
static void ambrelet_free_fixed_class_init(AmbreletFreeFixedClass* klass) {
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->focus = ambrelet_free_fixed_focus;
  widget_class->get_preferred_width = ambrelet_free_fixed_preferred;
  widget_class->get_preferred_height = ambrelet_free_fixed_preferred;
  widget_class->size_allocate = ambrelet_free_fixed_allocate;
}
static void ambrelet_free_fixed_init(AmbreletFreeFixed* fixed) {
  g_object_set_data(G_OBJECT(fixed), ambrelet::gtk::kPlacingContainerKey, GINT_TO_POINTER(1));
}

namespace ambrelet::gtk {

GtkSkinWindow::GtkSkinWindow() {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // The window owns itself until Close() or our destructor destroys it.
  g_object_ref_sink(window_);
  gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
  // We paint every pixel ourselves: GTK must not clear the background first.
  gtk_widget_set_app_paintable(window_, TRUE);
  gtk_widget_add_events(window_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                     GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_STRUCTURE_MASK);
  fixed_ = GTK_WIDGET(g_object_new(ambrelet_free_fixed_get_type(), nullptr));
  gtk_container_add(GTK_CONTAINER(window_), fixed_);
  gtk_widget_show(fixed_);
  gtk_window_resize(GTK_WINDOW(window_), 388, 326);
  bounds_ = Rect::FromBounds(0, 0, 388, 326);

  g_signal_connect(window_, "draw", G_CALLBACK(&GtkSkinWindow::OnDraw), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(&GtkSkinWindow::OnConfigure), this);
  g_signal_connect(window_, "button-press-event", G_CALLBACK(&GtkSkinWindow::OnButtonPress), this);
  g_signal_connect(window_, "button-release-event", G_CALLBACK(&GtkSkinWindow::OnButtonRelease), this);
  g_signal_connect(window_, "motion-notify-event", G_CALLBACK(&GtkSkinWindow::OnMotion), this);
  g_signal_connect(window_, "enter-notify-event", G_CALLBACK(&GtkSkinWindow::OnCrossing), this);
  g_signal_connect(window_, "leave-notify-event", G_CALLBACK(&GtkSkinWindow::OnCrossing), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(&GtkSkinWindow::OnWindowState), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkSkinWindow::OnDelete), this);
  g_signal_connect(window_, "map", G_CALLBACK(&GtkSkinWindow::OnMap), this);
  g_signal_connect(window_, "realize", G_CALLBACK(&GtkSkinWindow::OnRealize), this);
  g_signal_connect(window_, "unrealize", G_CALLBACK(&GtkSkinWindow::OnUnrealize), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(&GtkSkinWindow::OnDestroy), this);
}

GtkSkinWindow::~GtkSkinWindow() {
  listener_ = nullptr;
  window_listener_ = nullptr;
  if (window_) {
    GtkWidget* w = window_;
    WatchFrameClock(nullptr);
    staging_.Drop();
    g_signal_handlers_disconnect_by_data(w, this);
    window_ = nullptr;
    gtk_widget_destroy(w);
    g_object_unref(w);
  }
}

void GtkSkinWindow::OnDestroy(GtkWidget* widget, gpointer self_ptr) {
  auto* self = static_cast<GtkSkinWindow*>(self_ptr);
  if (self->window_ != widget) return;
  self->WatchFrameClock(nullptr);
  self->staging_.Drop();
  g_signal_handlers_disconnect_by_data(widget, self);
  self->window_ = nullptr;
  self->fixed_ = nullptr;
  g_object_unref(widget);
}

void GtkSkinWindow::Close() {
  if (!window_) return;
  gtk_widget_destroy(window_);  // OnDestroy lets go of it
}

void GtkSkinWindow::SetBounds(const Rect& bounds) {
  const bool resized = bounds.Width() != bounds_.Width() || bounds.Height() != bounds_.Height();
  bounds_ = bounds;
  if (window_) {
    gtk_window_move(GTK_WINDOW(window_), bounds.left, bounds.top);
    gtk_window_resize(GTK_WINDOW(window_), std::max(bounds.Width(), 1), std::max(bounds.Height(), 1));
  }
  // The core learns the new size now; the window manager confirms it later.
  if (resized && listener_) listener_->OnResize(bounds.Width(), bounds.Height());
}

bool GtkSkinWindow::IsVisible() const { return window_ && gtk_widget_get_visible(window_); }

void GtkSkinWindow::SetVisible(bool visible) {
  if (!window_) return;
  if (visible) {
    gtk_window_move(GTK_WINDOW(window_), bounds_.left, bounds_.top);
    gtk_widget_show(window_);
  } else {
    gtk_widget_hide(window_);
  }
}

void GtkSkinWindow::BringToFront() {
  if (window_ && gtk_widget_get_realized(window_)) gdk_window_raise(gtk_widget_get_window(window_));
}

void GtkSkinWindow::SendToBack() {
  if (window_ && gtk_widget_get_realized(window_)) gdk_window_lower(gtk_widget_get_window(window_));
}

void GtkSkinWindow::Invalidate() {
  if (window_) gtk_widget_queue_draw(window_);
}

void GtkSkinWindow::SetRegion(const std::vector<Rect>* rects) {
  has_region_ = rects != nullptr;
  region_ = rects ? *rects : std::vector<Rect>{};
  ApplyShapes();
}

void GtkSkinWindow::ApplyShapes() {
  if (!window_) return;
  cairo_region_t* shape = has_region_ ? RegionOf(&region_) : nullptr;
  gtk_widget_shape_combine_region(window_, shape);
  if (!input_enabled_) {
    // No input at all: every press goes to the windows below.
    cairo_region_t* none = cairo_region_create();
    gtk_widget_input_shape_combine_region(window_, none);
    cairo_region_destroy(none);
  } else {
    gtk_widget_input_shape_combine_region(window_, shape);
  }
  if (shape) cairo_region_destroy(shape);
}

void GtkSkinWindow::SetTooltip(const std::string& text) {
  if (window_) gtk_widget_set_tooltip_text(window_, text.empty() ? nullptr : text.c_str());
}

void GtkSkinWindow::SetAccessible(AccessibleRole role, const std::string& name) {
  if (window_) SetAccessibleOf(window_, role, name);
}

void GtkSkinWindow::SetTitle(const std::string& title) {
  if (window_) gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
}

void GtkSkinWindow::SetKeepAbove(bool above) {
  if (window_) gtk_window_set_keep_above(GTK_WINDOW(window_), above);
}

void GtkSkinWindow::SetMinSize(int width, int height) {
  if (!window_) return;
  GdkGeometry hints{};
  hints.min_width = std::max(width, 1);
  hints.min_height = std::max(height, 1);
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
}

void GtkSkinWindow::SetState(WindowState state) {
  if (!window_) return;
  GtkWindow* w = GTK_WINDOW(window_);
  switch (state) {
    case WindowState::Minimized:
      gtk_window_iconify(w);
      break;
    case WindowState::Maximized:
      gtk_window_deiconify(w);
      gtk_window_maximize(w);
      break;
    case WindowState::Normal:
      gtk_window_deiconify(w);
      gtk_window_unmaximize(w);
      break;
  }
  state_ = state;
}

void GtkSkinWindow::CurrentPointer(guint& button, int& x_root, int& y_root, guint32& time) const {
  button = 1;
  time = gtk_get_current_event_time();
  GdkEvent* event = gtk_get_current_event();
  double x = 0, y = 0;
  if (event && gdk_event_get_root_coords(event, &x, &y)) {
    guint b = 0;
    if (gdk_event_get_button(event, &b) && b) button = b;
    x_root = static_cast<int>(x);
    y_root = static_cast<int>(y);
  } else {
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window_));
    gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x_root, &y_root);
  }
  if (event) gdk_event_free(event);
}

void GtkSkinWindow::StartMoveDrag() {
  if (!window_ || !gtk_widget_get_realized(window_)) return;
  guint button;
  int x, y;
  guint32 time;
  CurrentPointer(button, x, y, time);
  gtk_window_begin_move_drag(GTK_WINDOW(window_), static_cast<gint>(button), x, y, time);
}

void GtkSkinWindow::StartResizeDrag() {
  if (!window_ || !gtk_widget_get_realized(window_)) return;
  guint button;
  int x, y;
  guint32 time;
  CurrentPointer(button, x, y, time);
  gtk_window_begin_resize_drag(GTK_WINDOW(window_), GDK_WINDOW_EDGE_SOUTH_EAST, static_cast<gint>(button), x, y,
                               time);
}

void GtkSkinWindow::SetInputEnabled(bool enabled) {
  input_enabled_ = enabled;
  if (window_) gtk_window_set_accept_focus(GTK_WINDOW(window_), enabled);
  ApplyShapes();
}

void GtkSkinWindow::SetBackgroundColour(Colour colour) {
  background_ = colour;
  Invalidate();
}

void GtkSkinWindow::CenterOnScreen() {
  if (!window_) return;
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return;
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  SetBounds(Rect::FromBounds(area.x + (area.width - bounds_.Width()) / 2,
                             area.y + (area.height - bounds_.Height()) / 2, bounds_.Width(), bounds_.Height()));
}

void GtkSkinWindow::ReportSize(int width, int height) {
  if (width == bounds_.Width() && height == bounds_.Height()) return;
  bounds_.right = bounds_.left + width;
  bounds_.bottom = bounds_.top + height;
  // A drag can bring several sizes within one frame: the core rebuilds
  // skin and outline once, for the last of them, when the frame lays the
  // window out (before GTK places the children and paints).
  size_pending_ = true;
  if (clock_) gdk_frame_clock_request_phase(clock_, GDK_FRAME_CLOCK_PHASE_LAYOUT);
}

void GtkSkinWindow::OnLayout(GdkFrameClock*, gpointer self_ptr) {
  auto* self = static_cast<GtkSkinWindow*>(self_ptr);
  if (!self->size_pending_) return;
  self->size_pending_ = false;
  // A frame at a new size repaints the whole window from the composed
  // skin, so GTK's double buffer would only add a copy, and the X server
  // hands out fresh, page-faulting memory for it whenever the window is
  // larger than before: while a drag grows the window, that alone made
  // frames miss the frame clock's tick. Other frames (a button's picture
  // changing) stay double-buffered, so children never flicker there.
  if (self->window_ && !self->direct_frame_) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_widget_set_double_buffered(self->window_, FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    self->direct_frame_ = true;
  }
  if (self->listener_) self->listener_->OnResize(self->bounds_.Width(), self->bounds_.Height());
}

void GtkSkinWindow::OnAfterPaint(GdkFrameClock*, gpointer self_ptr) {
  auto* self = static_cast<GtkSkinWindow*>(self_ptr);
  if (!self->direct_frame_) return;
  self->direct_frame_ = false;
  if (!self->window_) return;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_widget_set_double_buffered(self->window_, TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

void GtkSkinWindow::WatchFrameClock(GdkFrameClock* clock) {
  if (clock_) g_signal_handlers_disconnect_by_data(clock_, this);
  clock_ = clock;
  // Connected once, before GTK's own layout handler (which connects
  // whenever a resize is queued), so the children follow in the same pass.
  if (clock_) {
    g_signal_connect(clock_, "layout", G_CALLBACK(&GtkSkinWindow::OnLayout), this);
    g_signal_connect(clock_, "after-paint", G_CALLBACK(&GtkSkinWindow::OnAfterPaint), this);
  }
}

void GtkSkinWindow::OnRealize(GtkWidget* widget, gpointer self_ptr) {
  static_cast<GtkSkinWindow*>(self_ptr)->WatchFrameClock(gtk_widget_get_frame_clock(widget));
}

void GtkSkinWindow::OnUnrealize(GtkWidget*, gpointer self_ptr) {
  auto* self = static_cast<GtkSkinWindow*>(self_ptr);
  self->WatchFrameClock(nullptr);
  self->staging_.Drop();
}

gboolean GtkSkinWindow::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self_ptr) {
  auto* self = static_cast<GtkSkinWindow*>(self_ptr);
  // The size the core was last told: a draw that comes before the
  // server's configure still has the old allocation, and painting at that
  // size would make the core rebuild the skin twice.
  const int w = self->bounds_.Width(), h = self->bounds_.Height();
  const Bitmap32* buffer = self->listener_ ? self->listener_->OnPaint(w, h) : nullptr;
  cairo_save(cr);
  // The skin is painted below web views too: until a view's first page
  // is drawn, the skin's own picture there is what the window shows.
  if (!buffer || buffer->Width() < w || buffer->Height() < h) {
    // Nothing is cleared first: what the skin does not cover gets the
    // background colour.
    const std::uint32_t c = ColourToArgb(self->background_);
    cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
  }
  if (buffer) self->staging_.Paint(cr, widget, *buffer, w, h);
  cairo_restore(cr);
  return FALSE;  // the children draw over it
}

gboolean GtkSkinWindow::OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self_ptr) {
  auto* self = static_cast<GtkSkinWindow*>(self_ptr);
  const bool moved = event->x != self->bounds_.left || event->y != self->bounds_.top;
  const int w = self->bounds_.Width(), h = self->bounds_.Height();
  self->bounds_ = Rect::FromBounds(event->x, event->y, w, h);
  self->ReportSize(event->width, event->height);
  if (moved && self->window_listener_) self->window_listener_->OnMoved(event->x, event->y);
  return FALSE;
}

gboolean GtkSkinWindow::OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer self_ptr) {
  auto* self = static_cast<GtkSkinWindow*>(self_ptr);
  if (event->type != GDK_BUTTON_PRESS || !self->listener_) return FALSE;
  self->listener_->OnMouseDown(self->pointer_.Press(widget, event));
  return TRUE;
}

gboolean GtkSkinWindow::OnButtonRelease(GtkWidget* widget, GdkEventButton* event, gpointer self_ptr) {
  auto* self = static_cast<GtkSkinWindow*>(self_ptr);
  if (!self->listener_) return FALSE;
  bool click = false;
  const MouseEvent e = self->pointer_.Release(
      widget, event, Rect::FromBounds(0, 0, self->bounds_.Width(), self->bounds_.Height()), click);
  if (click) self->listener_->OnClick();
  // The click handler may have taken the listener away.
  if (self->listener_) self->listener_->OnMouseUp(e);
  return TRUE;
}

gboolean GtkSkinWindow::OnMotion(GtkWidget* widget, GdkEventMotion* event, gpointer self_ptr) {
  auto* self = static_cast<GtkSkinWindow*>(self_ptr);
  if (self->listener_) ForwardMotion(*self->listener_, widget, event);
  return FALSE;
}

gboolean GtkSkinWindow::OnCrossing(GtkWidget*, GdkEventCrossing* event, gpointer self_ptr) {
  auto* self = static_cast<GtkSkinWindow*>(self_ptr);
  // Moving onto or off a child control is not leaving the window.
  if (event->detail == GDK_NOTIFY_INFERIOR) return FALSE;
  if (!self->pointer_.Cross(event) || !self->listener_) return FALSE;
  ForwardCrossing(*self->listener_, self->pointer_.Inside());
  return FALSE;
}

gboolean GtkSkinWindow::OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self_ptr) {
  auto* self = static_cast<GtkSkinWindow*>(self_ptr);
  const GdkWindowState s = event->new_window_state;
  if (s & GDK_WINDOW_STATE_ICONIFIED)
    self->state_ = WindowState::Minimized;
  else if (s & GDK_WINDOW_STATE_MAXIMIZED)
    self->state_ = WindowState::Maximized;
  else
    self->state_ = WindowState::Normal;
  return FALSE;
}

gboolean GtkSkinWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer self_ptr) {
  auto* self = static_cast<GtkSkinWindow*>(self_ptr);
  if (self->window_listener_) self->window_listener_->OnCloseRequest();
  return TRUE;  // the core decides whether the window goes
}

void GtkSkinWindow::OnMap(GtkWidget*, gpointer self_ptr) {
  auto* self = static_cast<GtkSkinWindow*>(self_ptr);
  // Shapes set before the window existed on the server take effect now.
  self->ApplyShapes();
  if (self->window_listener_) self->window_listener_->OnShown();
}

}  // namespace ambrelet::gtk
