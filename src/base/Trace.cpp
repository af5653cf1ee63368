/*
 * Keeps the trace switch in a plain flag that Tracing() reads inline, and sends each line either
 * to a replaceable sink or to stderr.
 */
#include "base/Trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace ambrelet::trace {

namespace detail {
bool enabled = false;
}

namespace {
Sink& CurrentSink() {
  static Sink sink;
  return sink;
}
}  // namespace

void SetSink(Sink sink) { CurrentSink() = std::move(sink); }

void Enable(bool on) { detail::enabled = on; }

void EnableFromEnvironment() {
  const char* value = std::getenv("AMBRELET_TRACE");
  // Only ever turns the trace on; an unset, empty or "0" value leaves the switch as it was.
  if (value && *value && std::strcmp(value, "0") != 0) Enable(true);
}

void Write(const char* what, const std::string& text) {
  if (const Sink& sink = CurrentSink()) {
    sink(std::string(what) + ": " + text);
    return;
  }
  // One write per line, so lines from several hosts never interleave.
  std::string line = std::string("trace: ") + what + ": " + text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace ambrelet::trace
