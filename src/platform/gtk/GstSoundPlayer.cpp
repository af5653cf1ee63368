/*
 * Plays sound files through one GStreamer playbin made on the first request. Prepare records a
 * failed setup in unavailable_, so GStreamer is tried only once. Start stops any earlier sound,
 * sets the file's URI and switches to PLAYING. PlayAsync returns at once, while PlaySync waits on
 * the bus for end or error up to a timeout. A bus watch returns the playbin to NULL when a sound
 * ends or fails.
 */
#include "platform/gtk/GstSoundPlayer.h"

#include "platform/gtk/GRef.h"

namespace ambrelet::gtk {

GstSoundPlayer::GstSoundPlayer() = default;

// Made on the first sound: every button has a player, and most never play
// one; a playbin each would cost start-up time and memory for nothing.
bool GstSoundPlayer::Prepare() {
  if (playbin_ || unavailable_) return playbin_ != nullptr;
  // Set before trying so every early return leaves the player marked unavailable; it is cleared
  // only once a playbin exists.
  unavailable_ = true;
  if (!gst_is_initialized() && !gst_init_check(nullptr, nullptr, nullptr)) return false;
  playbin_ = gst_element_factory_make("playbin", nullptr);
  if (!playbin_) return false;
  unavailable_ = false;
  // Sinks the floating reference so playbin_ holds an ordinary one, released in the destructor.
  gst_object_ref_sink(playbin_);
  // Sounds only: no video window may ever appear.
  if (GstElement* fake_video = gst_element_factory_make("fakesink", nullptr))
    g_object_set(playbin_, "video-sink", fake_video, nullptr);
  GstBus* bus = gst_element_get_bus(playbin_);
  // The watch passes this, so it is removed in the destructor before the playbin is released.
  bus_watch_ = gst_bus_add_watch(bus, &GstSoundPlayer::OnBusMessage, this);
  gst_object_unref(bus);
  return true;
}

GstSoundPlayer::~GstSoundPlayer() {
  if (bus_watch_) g_source_remove(bus_watch_);
  if (playbin_) {
    gst_element_set_state(playbin_, GST_STATE_NULL);
    gst_object_unref(playbin_);
  }
}

void GstSoundPlayer::Reset() {
  if (playbin_) gst_element_set_state(playbin_, GST_STATE_NULL);
}

bool GstSoundPlayer::Start(const std::string& path) {
  if (!Prepare()) return false;
  // Returning to NULL stops any playing sound before the new URI is set.
  Reset();
  GChars uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  if (!uri.get() || !g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return false;
  g_object_set(playbin_, "uri", uri.get(), nullptr);
  if (gst_element_set_state(playbin_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    Reset();
    return false;
  }
  return true;
}

void GstSoundPlayer::PlayAsync(const std::string& path) { Start(path); }

void GstSoundPlayer::PlaySync(const std::string& path, int timeout_ms) {
  if (!Start(path)) return;
  GstBus* bus = gst_element_get_bus(playbin_);
  // Example: 1500 ms waits 1500 × GST_MSECOND nanoseconds.
  GstClockTime wait = timeout_ms > 0 ? static_cast<GstClockTime>(timeout_ms) * GST_MSECOND : 0;
  GstMessage* message = gst_bus_timed_pop_filtered(
      bus, wait, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  if (message) gst_message_unref(message);
  gst_object_unref(bus);
  // Runs whether a message came or the wait ran out, so the sound stops at the timeout.
  Reset();
}

gboolean GstSoundPlayer::OnBusMessage(GstBus*, GstMessage* message, gpointer self_ptr) {
  auto* self = static_cast<GstSoundPlayer*>(self_ptr);
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS || GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) self->Reset();
  // Keeps the watch installed for later sounds.
  return G_SOURCE_CONTINUE;
}

}  // namespace ambrelet::gtk
