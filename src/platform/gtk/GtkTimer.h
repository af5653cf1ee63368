/*
 * Runs the handler on the GLib main loop every interval milliseconds while enabled; changing the
 * interval or the enabled flag removes the old timeout source and adds a new one.
 */
#pragma once
// A repeating timer on the main loop.

#include <glib.h>

#include "platform/ports/Services.h"

namespace ambrelet::gtk {

class GtkTimer : public ITimer {
 public:
  GtkTimer() = default;
  ~GtkTimer() override { Stop(); }
  GtkTimer(const GtkTimer&) = delete;
  GtkTimer& operator=(const GtkTimer&) = delete;

  void SetHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
  void SetInterval(int milliseconds) override;
  int Interval() const override { return interval_; }
  void SetEnabled(bool enabled) override;
  bool IsEnabled() const override { return enabled_; }

 private:
  void Restart();
  void Stop();
  static gboolean OnTick(gpointer);

  std::function<void()> handler_;
  int interval_ = 1000;
  bool enabled_ = false;
  // Id of the GLib timeout source, or 0 when none is scheduled.
  guint source_ = 0;
};

}  // namespace ambrelet::gtk
