#pragma once
// Start-up frees more than it keeps: the decoders' intermediate pictures,
// images built at a provisional size, the project's text. The C library
// keeps freed heap for later use; once the window has shown its first
// frame and the main loop is idle, what lies free is handed back.

#include <gtk/gtk.h>

namespace ambrelet::gtk {

// Once, after the first draw of window, at the main loop's lowest idle
// priority (after that frame and the work queued before it).
void TrimHeapAfterFirstDraw(GtkWidget* window);

}  // namespace ambrelet::gtk
