/*
 * Reads an install log back. ReadSetupLog loads the whole file, refusing anything over 16 MiB, and
 * ParseSetupLog detects the UTF-8 form by its marker and splits lines on LF with an optional CR.
 * It then undoes %XX escapes or decodes Windows-1252, and sorts each line into the name, the
 * single key, or a LINK, COPYFILE or DIRECTORY entry carrying its line number. Any other line, an
 * entry with an empty path, a duplicate KEY= line or a missing one rejects the whole log with
 * ProjectError.
 */
#include "installer/SetupLogReader.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

#include "base/Errors.h"
#include "base/Windows1252.h"
#include "installer/SetupLog.h"

namespace ambrelet {

namespace {

// A real log lists a few hundred lines; anything far larger is not one.
constexpr std::size_t kLargestLog = 16 * 1024 * 1024;

// Only one CR before the LF is dropped. A final LF yields no empty last line, since the loop stops
// once start reaches the size: "a\r\nb\r\n" gives "a" and "b".
std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A line of the UTF-8 form with its %XX undone; nullopt for a '%' that
// starts no such pair.
std::optional<std::string> Unescape(std::string_view line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%') {
      out += line[i];
      continue;
    }
    // Both digits must be present and hex: a trailing "%4" or "%G1" fails, while "%25" gives 0x25.
    const int high = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
    const int low = i + 2 < line.size() ? HexDigit(line[i + 2]) : -1;
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    // Steps past the two digits, so the decoded byte is never read as the start of another escape.
    i += 2;
  }
  return out;
}

}  // namespace

SetupLog ParseSetupLog(std::string_view bytes, const std::string& file) {
  // The marked UTF-8 form (see SetupLog.h); anything else is Windows-1252.
  const std::string_view marker = kUtf8LogMarker;
  const bool utf8 = bytes.substr(0, marker.size()) == marker;
  if (utf8) bytes.remove_prefix(marker.size());
  const std::vector<std::string_view> lines = SplitLines(bytes);
  if (lines.empty() || lines[0] != "SetupLOG") {
    throw ProjectError(file, 1, "not an install log: the first line is not \"SetupLOG\"");
  }
  SetupLog log;
  bool have_key = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    std::string line;
    if (utf8) {
      const auto plain = Unescape(lines[i]);
      if (!plain) throw ProjectError(file, number, "a '%' that starts no %XX pair");
      line = *plain;
    } else {
      line = DecodeWindows1252(lines[i]);
    }
    // Checked after decoding, so an escaped %00 is refused as well.
    if (line.find('\0') != std::string::npos) throw ProjectError(file, number, "a line with a zero byte");
    if (line.empty()) continue;
    const auto eq = line.find('=');
    const std::string key = eq == std::string::npos ? line : line.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    // NAME may repeat, and the last one wins. A line without '=' always reaches the error branch.
    if (eq != std::string::npos && key == "NAME") {
      log.name = value;
    } else if (eq != std::string::npos && key == "KEY") {
      if (have_key) throw ProjectError(file, number, "a second KEY= line");
      if (value.empty()) throw ProjectError(file, number, "the KEY= line names no uninstall entry");
      log.key = value;
      have_key = true;
    } else if (eq != std::string::npos && (key == "LINK" || key == "COPYFILE" || key == "DIRECTORY")) {
      if (value.empty()) throw ProjectError(file, number, "the " + key + "= line names no path");
      const auto kind = key == "LINK"       ? SetupLogEntry::Kind::Link
                        : key == "COPYFILE" ? SetupLogEntry::Kind::CopyFile
                                            : SetupLogEntry::Kind::Directory;
      // Entries keep file order and carry their 1-based line numbers.
      log.entries.push_back({kind, value, number});
    } else {
      throw ProjectError(file, number, "not an install log line: \"" + line + "\"");
    }
  }
  if (!have_key) throw ProjectError(file, 0, "the install log has no KEY= line");
  return log;
}

SetupLog ReadSetupLog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(path + ": cannot read the install log: " + std::strerror(errno));
  in.seekg(0, std::ios::end);
  // The size is found by seeking to the end, and the whole file is then read in one call.
  const std::streamoff size = in.tellg();
  if (size < 0) throw Error(path + ": cannot read the install log");
  if (static_cast<std::size_t>(size) > kLargestLog) throw Error(path + ": too large to be an install log");
  in.seekg(0);
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!in.read(text.data(), size)) throw Error(path + ": cannot read the install log");
  return ParseSetupLog(text, path);
}

}  // namespace ambrelet
