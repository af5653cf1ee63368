#pragma once
// Options and the progress line shared by "archive" and "bundle".

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "apps/ambrelet/Args.h"
#include "packaging/TZLBArchive.h"

namespace ambrelet::cli {

struct ParsedOptions {
  std::vector<std::string> positional;
  TFileCompressionLevel level = TFileCompressionLevel::fcDefault;
  bool progress = false;
  bool flat = false;
  bool nested = false;
  bool keep = false;
  bool help = false;
  std::string output;   // -o
  std::string runtime;  // --runtime
};

inline bool ParseLevel(const std::string& word, TFileCompressionLevel& level) {
  if (word == "none") level = TFileCompressionLevel::fcNone;
  else if (word == "fastest") level = TFileCompressionLevel::fcFastest;
  else if (word == "default") level = TFileCompressionLevel::fcDefault;
  else if (word == "maximum") level = TFileCompressionLevel::fcMaximum;
  else return false;
  return true;
}

// The options of the packaging commands, read by the tool's one parser.
inline bool ParseOptions(const std::vector<std::string>& args, ParsedOptions& o, std::string& error) {
  // Progress goes to stderr by default only when a person watches it.
  o.progress = isatty(STDERR_FILENO) != 0;
  bool progress = false, no_progress = false;
  std::string level;
  Args parser("", "");
  parser.Value("level", 0, &level);
  parser.Flag("progress", 0, &progress);
  parser.Flag("no-progress", 0, &no_progress);
  parser.Flag("flat", 0, &o.flat);
  parser.Flag("nested", 0, &o.nested);
  parser.Flag("keep", 0, &o.keep);
  parser.Value("output", 'o', &o.output);
  parser.Value("runtime", 0, &o.runtime);
  if (!parser.Scan(args, error, o.help)) return false;
  if (!level.empty() && !ParseLevel(level, o.level)) {
    error = "unknown level '" + level + "' (none, fastest, default or maximum)";
    return false;
  }
  if (progress) o.progress = true;
  if (no_progress) o.progress = false;
  o.positional = parser.Rest();
  return true;
}

// One line on stderr, rewritten as the percentage changes.
class ProgressLine {
 public:
  explicit ProgressLine(bool enabled) : enabled_(enabled) {}
  ~ProgressLine() { Finish(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  std::function<void(const std::string&, int)> Handler() {
    if (!enabled_) return nullptr;
    return [this](const std::string& msg, int percentage) { Show(msg, percentage); };
  }
  void Show(const std::string& msg, int percentage) {
    // The idle phase (the archive's name with 0 %) is not shown.
    bool working = msg.rfind("Extracting ", 0) == 0 || msg.rfind("Compressing ", 0) == 0 ||
                   msg.rfind("Checking ", 0) == 0;
    if (!working || (msg == last_msg_ && percentage == last_pct_)) return;
    last_msg_ = msg;
    last_pct_ = percentage;
    std::fprintf(stderr, "\r\033[K%s %3d%%", msg.c_str(), percentage);
    std::fflush(stderr);
    shown_ = true;
  }
  void Finish() {
    if (shown_) std::fputs("\r\033[K", stderr);
    shown_ = false;
  }

 private:
  bool enabled_;
  bool shown_ = false;
  std::string last_msg_;
  int last_pct_ = -1;
};

}  // namespace ambrelet::cli
