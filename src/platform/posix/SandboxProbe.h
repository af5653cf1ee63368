#pragma once
// Whether the web engine's bubblewrap sandbox can start on this machine.
// The engine gives no answer of its own: where namespaces are refused (a
// kernel without user namespaces, a container), it aborts the whole
// program when it launches its first web process. So the runtime runs
// bwrap once itself, with the namespaces the engine asks for, while it
// starts up, and enables the sandbox only where that worked.

#include <sys/types.h>

#include <string>

namespace ambrelet {

class SandboxProbe {
 public:
  // Starts the probe and returns at once (bwrap needs a few ms; the
  // program's own start-up hides them).
  void Start();
  // Waits for the probe's end. Empty when the sandbox can start, else why
  // not, in a few words ("bwrap: No permissions to create new namespace").
  std::string Wait();
  ~SandboxProbe();

  static constexpr const char* kBwrap = "/usr/bin/bwrap";
  static constexpr const char* kDBusProxy = "/usr/bin/xdg-dbus-proxy";

 private:
  pid_t pid_ = -1;
  int errors_ = -1;  // the read end of bwrap's standard error
  std::string problem_;
  bool done_ = false;
};

}  // namespace ambrelet
