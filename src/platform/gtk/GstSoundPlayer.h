#pragma once
// Plays WAV files with a GStreamer playbin. Without an audio device, or
// with a file that does not play, nothing is heard and nothing is reported.

#include <gst/gst.h>

#include "platform/ports/Services.h"

namespace ambrelet::gtk {

class GstSoundPlayer : public ISoundPlayer {
 public:
  GstSoundPlayer();
  ~GstSoundPlayer() override;
  GstSoundPlayer(const GstSoundPlayer&) = delete;
  GstSoundPlayer& operator=(const GstSoundPlayer&) = delete;

  void PlayAsync(const std::string& path) override;
  void PlaySync(const std::string& path, int timeout_ms) override;

 private:
  bool Prepare();
  bool Start(const std::string& path);
  void Reset();
  static gboolean OnBusMessage(GstBus*, GstMessage*, gpointer);

  GstElement* playbin_ = nullptr;
  guint bus_watch_ = 0;
  bool unavailable_ = false;  // GStreamer or its playbin is missing
};

}  // namespace ambrelet::gtk
