#pragma once
// Options and the progress line shared by "archive", "bundle" and "setup".

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "apps/ambrelet/Args.h"
#include "packaging/TZLBArchive.h"

namespace ambrelet::cli {

// --level, as archive create, bundle and setup take it.
struct LevelOption {
  std::string word = "default";
  void Declare(Args& args) { args.Choice("level", 0, &word, {"none", "fastest", "default", "maximum"}); }
  TFileCompressionLevel Level() const {
    if (word == "none") return TFileCompressionLevel::fcNone;
    if (word == "fastest") return TFileCompressionLevel::fcFastest;
    if (word == "maximum") return TFileCompressionLevel::fcMaximum;
    return TFileCompressionLevel::fcDefault;
  }
};

// --progress and --no-progress. Progress goes to stderr by default only
// when a person watches it.
struct ProgressOption {
  bool on = false, off = false;
  void Declare(Args& args) {
    args.Flag("progress", 0, &on);
    args.Flag("no-progress", 0, &off);
  }
  bool Enabled() const { return !off && (on || isatty(STDERR_FILENO) != 0); }
};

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
