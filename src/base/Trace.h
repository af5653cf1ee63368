#pragma once
// The authors' trace: one line per event on stderr (actions run, scans that
// fired, states applied, failures the command guard swallowed). Off unless
// Builder runs with --trace or AMBRELET_TRACE=1; callers test Tracing()
// before they build a line, so a quiet run pays one load and a branch.

#include <functional>
#include <string>

namespace ambrelet::trace {

namespace detail {
extern bool enabled;
}

inline bool Tracing() { return detail::enabled; }
void Enable(bool on);
// Turns the trace on when AMBRELET_TRACE is set to anything but "" or "0".
void EnableFromEnvironment();

// Writes "trace: <what>: <text>" as one line.
void Write(const char* what, const std::string& text);

// Hands every line ("<what>: <text>", without the prefix and the line
// break) to sink instead of stderr, until it is set to nothing again. The
// scenario runner keeps the lines of each step this way.
using Sink = std::function<void(const std::string&)>;
void SetSink(Sink sink);

}  // namespace ambrelet::trace
