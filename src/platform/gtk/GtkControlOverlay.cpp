#include "platform/gtk/GtkControlOverlay.h"

namespace ambrelet::gtk {

GtkControlOverlay::GtkControlOverlay(GtkWidget* control)
    : control_(control), fixed_(gtk_layout_new(nullptr, nullptr)) {
  g_object_ref_sink(fixed_);
  // A layout has windows of its own, which clip the children to the
  // control's area and keep them above the control's window (a browser has
  // one); unlike a GtkFixed it does not grow with its children.
  gtk_widget_set_no_show_all(fixed_, TRUE);
  g_signal_connect_after(fixed_, "realize", G_CALLBACK(+[](GtkWidget* layout, gpointer) {
                           // Clicks beside the children reach the control below.
                           gdk_window_set_pass_through(gtk_widget_get_window(layout), TRUE);
                           gdk_window_set_pass_through(gtk_layout_get_bin_window(GTK_LAYOUT(layout)), TRUE);
                         }),
                         nullptr);
  g_signal_connect(control_, "size-allocate", G_CALLBACK(&GtkControlOverlay::OnControlAllocate), this);
  g_signal_connect(control_, "map", G_CALLBACK(&GtkControlOverlay::OnControlChanged), this);
  g_signal_connect(control_, "unmap", G_CALLBACK(&GtkControlOverlay::OnControlChanged), this);
  g_signal_connect(control_, "hierarchy-changed", G_CALLBACK(+[](GtkWidget* w, GtkWidget*, gpointer self) {
                     OnControlChanged(w, self);
                   }),
                   this);
  Follow();
}

GtkControlOverlay::~GtkControlOverlay() {
  if (idle_) g_source_remove(idle_);
  g_signal_handlers_disconnect_by_data(control_, this);
  if (placed_in_) g_object_remove_weak_pointer(G_OBJECT(placed_in_), reinterpret_cast<gpointer*>(&placed_in_));
  gtk_widget_destroy(fixed_);
  g_object_unref(fixed_);
}

void GtkControlOverlay::OnControlChanged(GtkWidget*, gpointer self_ptr) {
  auto* self = static_cast<GtkControlOverlay*>(self_ptr);
  // GTK allows no changes of placement while it maps or allocates.
  if (!self->idle_) self->idle_ = g_idle_add(&GtkControlOverlay::FollowLater, self);
}

void GtkControlOverlay::OnControlAllocate(GtkWidget* w, GdkRectangle*, gpointer self) { OnControlChanged(w, self); }

gboolean GtkControlOverlay::FollowLater(gpointer self_ptr) {
  auto* self = static_cast<GtkControlOverlay*>(self_ptr);
  self->idle_ = 0;
  self->Follow();
  return G_SOURCE_REMOVE;
}

void GtkControlOverlay::Follow() {
  GtkWidget* fixed = gtk_widget_get_parent(control_);
  while (fixed && !GTK_IS_FIXED(fixed)) fixed = gtk_widget_get_parent(fixed);
  if (fixed != placed_in_) {
    if (placed_in_) {
      g_object_remove_weak_pointer(G_OBJECT(placed_in_), reinterpret_cast<gpointer*>(&placed_in_));
      if (gtk_widget_get_parent(fixed_) == placed_in_) gtk_container_remove(GTK_CONTAINER(placed_in_), fixed_);
    }
    placed_in_ = fixed;
    if (!placed_in_) return;
    g_object_add_weak_pointer(G_OBJECT(placed_in_), reinterpret_cast<gpointer*>(&placed_in_));
    gtk_fixed_put(GTK_FIXED(placed_in_), fixed_, 0, 0);
  }
  if (!placed_in_) return;
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(control_, placed_in_, 0, 0, &x, &y);
  gtk_fixed_move(GTK_FIXED(placed_in_), fixed_, x, y);
  gtk_widget_set_size_request(fixed_, gtk_widget_get_allocated_width(control_),
                              gtk_widget_get_allocated_height(control_));
  const bool shown = gtk_widget_get_mapped(control_);
  gtk_widget_set_visible(fixed_, shown);
  // The control may have been brought to the front since: stay above it.
  if (shown && gtk_widget_get_realized(fixed_)) gdk_window_raise(gtk_widget_get_window(fixed_));
}

}  // namespace ambrelet::gtk
