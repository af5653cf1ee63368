// What a GTK 3 window gets of the window features Ambrelet projects use, on
// the display it runs on: native Wayland (GDK_BACKEND=wayland) or X11 (an
// X server, or XWayland on a Wayland session). Prints one line per feature;
// docs/desktops.md records the results under weston.
//
//   tool_wayland_probe
//
// The window is a 300 x 200 undecorated, app-painted window asked to stand
// at 100,80, then moved to 400,300, asked to stay on top, shaped to its
// left half and given an input region of its left half.

#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Probe {
  GtkWidget* window = nullptr;
  int step = 0;
  bool mapped = false;
};

void Report(const char* feature, const std::string& result) { std::printf("%-28s %s\n", feature, result.c_str()); }

std::string Position(GtkWidget* window) {
  int x = 0, y = 0, ox = 0, oy = 0;
  gtk_window_get_position(GTK_WINDOW(window), &x, &y);
  gdk_window_get_origin(gtk_widget_get_window(window), &ox, &oy);
  return "window position " + std::to_string(x) + "," + std::to_string(y) + ", origin " + std::to_string(ox) + "," +
         std::to_string(oy);
}

gboolean Step(gpointer data) {
  auto* p = static_cast<Probe*>(data);
  if (!p->mapped) return G_SOURCE_CONTINUE;
  GdkWindow* gdk = gtk_widget_get_window(p->window);
  switch (p->step++) {
    case 0:
      Report("placed at 100,80:", Position(p->window));
      gtk_window_move(GTK_WINDOW(p->window), 400, 300);
      return G_SOURCE_CONTINUE;
    case 1:
      Report("moved to 400,300:", Position(p->window));
      gtk_window_set_keep_above(GTK_WINDOW(p->window), TRUE);
      return G_SOURCE_CONTINUE;
    case 2: {
      Report("keep above:", (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ABOVE) ? "state ABOVE set"
                                                                                  : "state ABOVE not set");
      GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
      int x = -1, y = -1;
      gdk_device_get_position(pointer, nullptr, &x, &y);
      Report("pointer on the screen:", std::to_string(x) + "," + std::to_string(y));
      Report("size:", std::to_string(gdk_window_get_width(gdk)) + "x" + std::to_string(gdk_window_get_height(gdk)));
      gtk_main_quit();
      return G_SOURCE_REMOVE;
    }
  }
  return G_SOURCE_REMOVE;
}

gboolean OnMap(GtkWidget* window, GdkEvent*, gpointer data) {
  static_cast<Probe*>(data)->mapped = true;
  const cairo_rectangle_int_t half{0, 0, 150, 200};
  cairo_region_t* region = cairo_region_create_rectangle(&half);
  gtk_widget_shape_combine_region(window, region);
  gtk_widget_input_shape_combine_region(window, region);
  cairo_region_destroy(region);
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "tool_wayland_probe: no display\n");
    return 1;
  }
  Probe p;
  GdkDisplay* display = gdk_display_get_default();
  Report("display:", std::string(G_OBJECT_TYPE_NAME(display)) + " " + gdk_display_get_name(display));
  GdkScreen* screen = gdk_display_get_default_screen(display);
  Report("RGBA visual, composited:", std::string(gdk_screen_get_rgba_visual(screen) ? "yes" : "no") + ", " +
                                         (gdk_screen_is_composited(screen) ? "yes" : "no"));
  p.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(p.window), FALSE);
  gtk_widget_set_app_paintable(p.window, TRUE);
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(p.window, rgba);
  gtk_window_set_default_size(GTK_WINDOW(p.window), 300, 200);
  gtk_window_move(GTK_WINDOW(p.window), 100, 80);
  g_signal_connect(p.window, "map-event", G_CALLBACK(OnMap), &p);
  gtk_widget_show(p.window);
  g_timeout_add(700, Step, &p);
  gtk_main();
  return 0;
}
