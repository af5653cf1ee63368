/*
 * Parses command texts without a shell. SplitArguments breaks a parameter text into arguments, and
 * HasScheme and IsAddress tell addresses from file names. FindOnSearchPath looks a bare program
 * name up in a colon-separated folder list, which DefaultSearchPath takes from PATH or from a
 * fixed system list.
 */
#include "base/ProgramText.h"

#include <cctype>
#include <cstdlib>

#include "base/FileUtil.h"
#include "base/Text.h"

namespace ambrelet {

namespace {

constexpr const char* kFallbackSearchPath = "/usr/local/bin:/usr/bin:/bin";

}  // namespace

// Example: a "b c" "" x"y z" gives a, b c, an empty argument and xy z; an unclosed quote groups
// everything up to the end into one argument.
std::vector<std::string> SplitArguments(const std::string& text) {
  std::vector<std::string> args;
  std::string current;
  bool in_word = false;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;  // "" is an empty argument
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (in_word) args.push_back(current);
      current.clear();
      in_word = false;
    } else {
      current += c;
      in_word = true;
    }
  }
  if (in_word) args.push_back(current);
  return args;
}

bool HasScheme(const std::string& text) {
  const auto colon = text.find(':');
  // colon < 2 also rejects a single drive letter, so C:\x counts as a file name and not as an
  // address.
  if (colon == std::string::npos || colon < 2) return false;
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

bool IsAddress(const std::string& text) { return StartsWith(text, "www.") || HasScheme(text); }

std::optional<std::string> FindOnSearchPath(const std::string& program,
                                            const std::string& search_path) {
  if (program.empty() || program.find('/') != std::string::npos ||
      program.find('\\') != std::string::npos || program == "." || program == "..") {
    return std::nullopt;
  }
  std::size_t pos = 0;
  // The <= bound lets a trailing ':' yield a last, empty entry; once next reaches the end, pos
  // passes size and the loop stops.
  while (pos <= search_path.size()) {
    auto next = search_path.find(':', pos);
    if (next == std::string::npos) next = search_path.size();
    const std::string folder = search_path.substr(pos, next - pos);
    pos = next + 1;
    // An empty or relative entry stands for the current folder: never.
    if (folder.empty() || folder[0] != '/') continue;
    const std::string candidate = folder + (folder.back() == '/' ? "" : "/") + program;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

std::string DefaultSearchPath() {
  const char* path = std::getenv("PATH");
  return path != nullptr ? std::string(path) : std::string(kFallbackSearchPath);
}

}  // namespace ambrelet
