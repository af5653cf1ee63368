/*
 * On its first draw a window disconnects this handler and queues a lowest-priority idle source
 * that runs malloc_trim once; on C libraries other than glibc the idle source does nothing.
 */
#include "platform/gtk/GtkHeapTrim.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ambrelet::gtk {

namespace {

gboolean Trim(gpointer) {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
  // Removing the source makes the trim run a single time.
  return G_SOURCE_REMOVE;
}

gboolean OnFirstDraw(GtkWidget* window, cairo_t*, gpointer) {
  g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(&OnFirstDraw), nullptr);
  g_idle_add_full(G_PRIORITY_LOW, &Trim, nullptr, nullptr);
  return FALSE;
}

}  // namespace

void TrimHeapAfterFirstDraw(GtkWidget* window) {
  g_signal_connect(window, "draw", G_CALLBACK(&OnFirstDraw), nullptr);
}

}  // namespace ambrelet::gtk
