#include "project/ProjectFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "base/Windows1252.h"

namespace ambrelet {

namespace {

// 0x20 through 0x7E is 95 characters, so every shift wraps modulo 95.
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
      // With shift 6, '~' (94 in the range) scrambles to (94 + 6) % 95 = 5, which is '%';
      // descrambling gives 5 - 6 = -1, and since % keeps the sign of the left operand, the
      // correction below adds 95 to get back 94.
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
      // A CR directly followed by LF is one break, so "a" CR LF LF "b" gives "a", "" and "b".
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

namespace {

// What a text editor may have saved in place of Windows-1252 text.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool IsUtf16(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return true;
  // Without a mark: ASCII text in UTF-16 has a NUL in every other byte.
  return bytes.size() >= 4 && ((bytes[0] != 0 && bytes[1] == 0 && bytes[2] != 0 && bytes[3] == 0) ||
                               (bytes[0] == 0 && bytes[1] != 0 && bytes[2] == 0 && bytes[3] != 0));
}

bool IsUtf8(std::string_view text) {
  std::size_t i = 0;
  char32_t c = 0;
  while (i < text.size()) {
    if (!NextUtf8(text, i, c)) return false;
  }
  return true;
}

}  // namespace

void CheckProjectBytes(const std::string& path, std::string_view bytes) {
  if (IsUtf16(bytes)) {
    throw ProjectError(path, 1,
                       "the project file is UTF-16 text; save it as Windows-1252 (ANSI) or UTF-8 text");
  }
  const auto nul = bytes.find('\0');
  if (nul == std::string_view::npos) return;
  // A NUL ends the text, as it always did; only what follows it is worth
  // a word (padding of NULs and blanks is not).
  const auto more = bytes.find_first_not_of(std::string_view("\0 \t\r\n", 5), nul);
  if (more == std::string_view::npos) return;
  const Lines before = SplitLines(bytes.substr(0, nul));
  const std::size_t line = before.size() + (nul > 0 && (bytes[nul - 1] == '\n' || bytes[nul - 1] == '\r') ? 1 : 0);
  throw ProjectError(path, static_cast<int>(std::max<std::size_t>(line, 1)),
                     "a NUL character ends the project text here, but the file goes on after it; remove it");
}

Lines DecodeProjectBytes(std::string_view bytes) {
  // A UTF-8 file with a byte-order mark is read as UTF-8: its author's
  // editor wrote it so.
  // The check stops where the text does, at a NUL.
  if (bytes.starts_with(kUtf8Mark) && IsUtf8(bytes.substr(kUtf8Mark.size(), bytes.find('\0') - kUtf8Mark.size()))) {
    Lines lines = SplitLines(bytes.substr(kUtf8Mark.size()));
    // Bytes 0x80 and above lie outside the shifted range, so descrambling raw bytes leaves
    // multi-byte characters as they are.
    if (IsScrambledHeader(lines)) DescrambleLines(lines);
    return lines;
  }
  Lines lines = SplitLines(bytes);
  // The stored bytes are descrambled before decoding, the reverse of the order EncodeProjectBytes
  // uses.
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

bool HasUtf8Mark(std::string_view bytes) { return bytes.starts_with(kUtf8Mark); }

Lines ReadProjectLines(const std::string& path) {
  // Without blocking: a FIFO or a device in the file's place is refused,
  // never waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    throw ProjectError(path, 0, std::string("cannot open the project file: ") + std::strerror(errno));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw ProjectError(path, 0, "cannot read the project file: not a regular file");
  }
  std::string bytes;
  // st_size is only a reserve hint; the loop reads until read answers 0.
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      // A read interrupted by a signal is retried, not reported.
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      throw ProjectError(path, 0, std::string("cannot read the project file: ") + std::strerror(err));
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // Checked before decoding, so a UTF-16 file or text after a NUL is refused rather than silently
  // cut short.
  CheckProjectBytes(path, bytes);
  return DecodeProjectBytes(bytes);
}

std::string EncodeProjectBytes(const Lines& lines, bool scrambled, const std::string& name) {
  Lines stored;
  stored.reserve(lines.size());
  for (std::size_t l = 0; l < lines.size(); ++l) {
    std::string bytes;
    std::size_t bad = 0;
    // bad is the byte offset of the first character Windows-1252 cannot hold; NextUtf8 moves k
    // past it so the message can quote its bytes and code point.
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
    // A CR, LF or NUL inside a line would split it, or end the text, when SplitLines reads the
    // file back.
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
  // Each line needs its bytes plus two for CR LF.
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
