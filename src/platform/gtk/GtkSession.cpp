#include "platform/gtk/GtkSession.h"

#include <gtk/gtk.h>

namespace ambrelet::gtk {

namespace {
bool Set(const char* value) { return value && *value; }
}  // namespace

std::string MissingDisplayReason(const char* display, const char* wayland_display, const char* session_type) {
  if (Set(display))
    return std::string("cannot open the X display \"") + display +
           "\" (is the X server or XWayland running, and may this user connect to it?)";
  if (Set(wayland_display) || (Set(session_type) && std::string(session_type) == "wayland"))
    return "this Wayland session offers no XWayland (DISPLAY is not set): Ambrelet windows need X11 for their "
           "shapes, positions and staying on top. Install XWayland (the Debian package \"xwayland\") or turn it "
           "on in the desktop's settings, then start the program again.";
  return "no display: neither DISPLAY (X11) nor WAYLAND_DISPLAY (a Wayland session) is set; start the program "
         "from a desktop session.";
}

bool OpenX11Display(int* argc, char*** argv, std::string& why) {
  // Through the environment as well, whatever the session asks for
  // (GDK_BACKEND=wayland is set on some desktops): WebKit's helper
  // processes must use the same kind of display as the window that shows
  // their pages.
  g_setenv("GDK_BACKEND", "x11", TRUE);
  gdk_set_allowed_backends("x11");
  if (gtk_init_check(argc, argv)) return true;
  why = MissingDisplayReason(g_getenv("DISPLAY"), g_getenv("WAYLAND_DISPLAY"), g_getenv("XDG_SESSION_TYPE"));
  return false;
}

}  // namespace ambrelet::gtk
