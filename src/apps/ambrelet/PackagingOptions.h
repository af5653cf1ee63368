#pragma once
// Options and the progress line shared by "archive" and "bundle".

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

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

inline bool ParseOptions(const std::vector<std::string>& args, ParsedOptions& o, std::string& error) {
  // Progress goes to stderr by default only when a person watches it.
  o.progress = isatty(STDERR_FILENO) != 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--level") {
      if (!value(v)) return false;
      if (!ParseLevel(v, o.level)) {
        error = "unknown level '" + v + "' (none, fastest, default or maximum)";
        return false;
      }
    } else if (a.rfind("--level=", 0) == 0) {
      if (!ParseLevel(a.substr(8), o.level)) {
        error = "unknown level '" + a.substr(8) + "' (none, fastest, default or maximum)";
        return false;
      }
    } else if (a == "--progress") {
      o.progress = true;
    } else if (a == "--no-progress") {
      o.progress = false;
    } else if (a == "--flat") {
      o.flat = true;
    } else if (a == "--nested") {
      o.nested = true;
    } else if (a == "--keep") {
      o.keep = true;
    } else if (a == "-h" || a == "--help") {
      o.help = true;
    } else if (a == "-o" || a == "--output") {
      if (!value(o.output)) return false;
    } else if (a == "--runtime") {
      if (!value(o.runtime)) return false;
    } else if (a == "--") {
      o.positional.insert(o.positional.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option '" + a + "'";
      return false;
    } else {
      o.positional.push_back(a);
    }
  }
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
