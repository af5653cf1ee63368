#include "platform/gtk/GtkTimer.h"

#include <utility>

namespace ambrelet::gtk {

void GtkTimer::SetInterval(int milliseconds) {
  interval_ = milliseconds;
  Restart();
}

void GtkTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Restart();
}

void GtkTimer::Stop() {
  if (source_) g_source_remove(std::exchange(source_, 0u));
}

// A timer with no positive interval does not run.
void GtkTimer::Restart() {
  Stop();
  if (enabled_ && interval_ > 0) source_ = g_timeout_add(static_cast<guint>(interval_), &GtkTimer::OnTick, this);
}

gboolean GtkTimer::OnTick(gpointer self_ptr) {
  auto* self = static_cast<GtkTimer*>(self_ptr);
  // The handler may stop, restart or change this timer: keep our source
  // only when it is still the one that ticked.
  guint ticking = self->source_;
  if (self->handler_) {
    auto handler = self->handler_;
    handler();
  }
  if (self->source_ != ticking) return G_SOURCE_REMOVE;
  return G_SOURCE_CONTINUE;
}

}  // namespace ambrelet::gtk
