/*
 * Installs an X I/O error handler that runs a stored clean-up once, then hands over to the handler
 * it replaced.
 */
#include "platform/gtk/GtkDisplayLoss.h"

#include <X11/Xlib.h>
#include <unistd.h>

namespace ambrelet::gtk {
namespace {

std::function<void()>& Cleanup() {
  static std::function<void()> cleanup;
  return cleanup;
}

XIOErrorHandler g_toolkit_handler = nullptr;

int OnDisplayLost(Display* display) {
  static bool ran = false;
  if (!ran) {
    ran = true;
    if (auto& cleanup = Cleanup()) cleanup();
  }
  // The toolkit's handler reports the loss and ends the process.
  if (g_toolkit_handler) return g_toolkit_handler(display);
  // With no earlier handler, _exit ends the process without running atexit handlers.
  _exit(1);
}

}  // namespace

void RunOnDisplayLoss(std::function<void()> cleanup) {
  Cleanup() = std::move(cleanup);
  XIOErrorHandler previous = XSetIOErrorHandler(OnDisplayLost);
  // A second call gets this handler back as previous; keeping the toolkit's avoids calling itself.
  if (previous != OnDisplayLost) g_toolkit_handler = previous;
}

}  // namespace ambrelet::gtk
