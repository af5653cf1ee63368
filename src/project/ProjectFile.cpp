#include "project/ProjectFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "base/Windows1252.h"

namespace ambrelet {

namespace {

constexpr int kRangeSize = kScrambleLast - kScrambleFirst + 1;

int ShiftOf(std::size_t line, std::size_t position) {
  return static_cast<int>(line % kScrambleLineModulus) +
         static_cast<int>(position % kScrambleColumnModulus);
}

bool InRange(unsigned char c) { return c >= kScrambleFirst && c <= kScrambleLast; }

// Moves every printable character of lines 1.. by +shift (direction 1) or
// -shift (direction -1), wrapping round inside the range.
void ShiftLines(Lines& lines, int direction) {
  if (lines.size() < 2) return;
  for (std::size_t l = 1; l < lines.size(); ++l) {
    std::string& line = lines[l];
    for (std::size_t p = 0; p < line.size(); ++p) {
      const auto c = static_cast<unsigned char>(line[p]);
      if (!InRange(c)) continue;
      int v = c - kScrambleFirst + direction * ShiftOf(l, p + 1);
      v %= kRangeSize;
      if (v < 0) v += kRangeSize;
      line[p] = static_cast<char>(kScrambleFirst + v);
    }
  }
}

}  // namespace

Lines SplitLines(std::string_view text) {
  const auto nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  Lines lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++i;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

void DescrambleLines(Lines& lines) { ShiftLines(lines, -1); }
void ScrambleLines(Lines& lines) { ShiftLines(lines, +1); }

bool IsScrambledHeader(const Lines& lines) {
  return !lines.empty() && lines[0] == kScrambledMarker;
}

Lines DecodeProjectBytes(std::string_view bytes) {
  Lines lines = SplitLines(bytes);
  if (IsScrambledHeader(lines)) DescrambleLines(lines);
  for (auto& line : lines) {
    bool ascii = true;
    for (const char c : line) {
      if (static_cast<unsigned char>(c) >= 0x80) {
        ascii = false;
        break;
      }
    }
    if (!ascii) line = DecodeWindows1252(line);
  }
  return lines;
}

Lines ReadProjectLines(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    throw ProjectError(path, 0, std::string("cannot open the project file: ") + std::strerror(errno));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw ProjectError(path, 0, "cannot read the project file: not a regular file");
  }
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      throw ProjectError(path, 0, std::string("cannot read the project file: ") + std::strerror(err));
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return DecodeProjectBytes(bytes);
}

std::string EncodeProjectBytes(const Lines& lines, bool scrambled, const std::string& name) {
  Lines stored;
  stored.reserve(lines.size());
  for (std::size_t l = 0; l < lines.size(); ++l) {
    std::string bytes;
    std::size_t bad = 0;
    if (!TryEncodeWindows1252(lines[l], bytes, bad)) {
      std::string shown;
      std::size_t k = bad;
      char32_t c = 0;
      if (NextUtf8(lines[l], k, c)) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
        shown = std::string("the character ") + hex + " ('" + lines[l].substr(bad, k - bad) +
                "')";
      } else {
        shown = "a byte that is not UTF-8";
      }
      throw ProjectError(name, static_cast<int>(l) + 1,
                         shown + " at column " + std::to_string(bad + 1) +
                             " cannot be written in Windows-1252");
    }
    if (bytes.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      throw ProjectError(name, static_cast<int>(l) + 1,
                         "a line may not hold a line break or a NUL character");
    }
    stored.push_back(std::move(bytes));
  }
  if (scrambled) {
    if (stored.empty()) stored.emplace_back();
    stored[0] = std::string(kScrambledMarker);
    ScrambleLines(stored);
  } else if (IsScrambledHeader(stored)) {
    stored[0] = std::string(kPlainHeader);
  }
  std::string out;
  std::size_t total = 0;
  for (const auto& line : stored) total += line.size() + 2;
  out.reserve(total);
  for (const auto& line : stored) {
    out += line;
    out += "\r\n";
  }
  return out;
}

void WriteProjectFile(const std::string& path, const Lines& lines, bool scrambled) {
  WriteFileAtomically(path, EncodeProjectBytes(lines, scrambled, path));
}

}  // namespace ambrelet
