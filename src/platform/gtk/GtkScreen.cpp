/*
 * Reads the pointer position and the monitor size from the default GDK display. When there is no
 * display, it returns a default Point or Size.
 */
#include "platform/gtk/GtkScreen.h"

#include <gtk/gtk.h>

namespace ambrelet::gtk {

Point GtkScreen::PointerPosition() const {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return {};
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  int x = 0, y = 0;
  // Without a pointer device the position stays at 0,0.
  if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
  return {x, y};
}

Size GtkScreen::ScreenSize() const {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return {};
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // If there is no primary monitor, the first monitor is used; if there is no monitor at all, the
  // Size is a default one.
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return {};
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  return {geometry.width, geometry.height};
}

}  // namespace ambrelet::gtk
