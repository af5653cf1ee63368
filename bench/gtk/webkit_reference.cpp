// The reference for the runtime's figures: the least a program needs to
// show a page with WebKitGTK. One undecorated window of the given size with
// one web view that loads the given address.
//   webkit_reference <address> <width> <height> [--views N [--extra <address>] [--related]]
// --views N: N - 1 further views of 236 x 150 pixels stacked at the right
// over the first, loading the --extra address (else the same one). Made
// as a program would make them, each gets a web process of its own
// (WebKitGTK's default). --related: the further views are related to the
// first, so all share one web process: the cheapest way WebKitGTK offers.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 4) {
    g_printerr("usage: webkit_reference <address> <width> <height> [--views N [--extra <address>] [--related]]\n");
    return 2;
  }
  int views = 1;
  const char* extra = argv[1];
  bool related = false;
  for (int i = 4; i < argc; ++i) {
    if (std::strcmp(argv[i], "--related") == 0) related = true;
    else if (i + 1 < argc && std::strcmp(argv[i], "--views") == 0) views = std::atoi(argv[++i]);
    else if (i + 1 < argc && std::strcmp(argv[i], "--extra") == 0) extra = argv[++i];
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "webkit_reference");
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(window), std::atoi(argv[2]), std::atoi(argv[3]));
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  GtkWidget* view = webkit_web_view_new();
  if (views > 1) {
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), view);
    for (int i = 1; i < views; ++i) {
      GtkWidget* more =
          related ? webkit_web_view_new_with_related_view(WEBKIT_WEB_VIEW(view)) : webkit_web_view_new();
      gtk_widget_set_size_request(more, 236, 150);
      gtk_widget_set_halign(more, GTK_ALIGN_END);
      gtk_widget_set_valign(more, GTK_ALIGN_START);
      gtk_widget_set_margin_top(more, 10 + (i - 1) * 160);
      gtk_widget_set_margin_end(more, 10);
      gtk_overlay_add_overlay(GTK_OVERLAY(overlay), more);
      webkit_web_view_load_uri(WEBKIT_WEB_VIEW(more), extra);
    }
    gtk_container_add(GTK_CONTAINER(window), overlay);
  } else {
    gtk_container_add(GTK_CONTAINER(window), view);
  }
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_main();
  return 0;
}
