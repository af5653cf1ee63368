#include "installer/SetupLog.h"

#include <algorithm>

#include "base/Errors.h"
#include "base/AtomicFile.h"
#include "base/Windows1252.h"

namespace ambrelet {

namespace {

// A line in the UTF-8 form: '%', CR, LF, NUL and bytes that are not UTF-8
// as %XX, so that any byte a Linux path may hold survives.
std::string EscapeUtf8Line(const std::string& line) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  std::size_t i = 0;
  while (i < line.size()) {
    const unsigned char b = static_cast<unsigned char>(line[i]);
    std::size_t next = i;
    char32_t c = 0;
    const bool valid = NextUtf8(line, next, c);
    if (!valid || b == '%' || b == '\r' || b == '\n' || b == 0) {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
      ++i;
    } else {
      out.append(line, i, next - i);
      i = next;
    }
  }
  return out;
}

bool NeedsUtf8(const std::string& line, std::string& encoded) {
  std::size_t bad = 0;
  if (!TryEncodeWindows1252(line, encoded, bad)) return true;
  return encoded.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
}

}  // namespace

std::vector<std::string> TSetupLogBook::AllEntries() const {
  std::vector<std::string> files, folders;
  for (const std::string& line : earlier_) {
    if (std::find(entries_.begin(), entries_.end(), line) != entries_.end()) continue;
    if (std::find(files.begin(), files.end(), line) != files.end()) continue;
    if (std::find(folders.begin(), folders.end(), line) != folders.end()) continue;
    (line.rfind("DIRECTORY=", 0) == 0 ? folders : files).push_back(line);
  }
  std::vector<std::string> all = files;
  all.insert(all.end(), entries_.begin(), entries_.end());
  all.insert(all.end(), folders.begin(), folders.end());
  return all;
}

std::string TSetupLogBook::Bytes() const {
  std::vector<std::string> lines{"SetupLOG", "NAME=" + AppName, "KEY=" + KeyName};
  const std::vector<std::string> entries = AllEntries();
  lines.insert(lines.end(), entries.begin(), entries.end());
  std::string out;
  bool utf8 = false;
  for (const std::string& line : lines) {
    std::string encoded;
    if (NeedsUtf8(line, encoded)) {
      utf8 = true;
      break;
    }
    out += encoded;
    out += "\r\n";
  }
  if (!utf8) return out;
  // A name Windows-1252 cannot hold: the whole log in UTF-8, marked by
  // the byte order mark before "SetupLOG".
  out = kUtf8LogMarker;
  for (const std::string& line : lines) out += EscapeUtf8Line(line) + "\r\n";
  return out;
}

void TSetupLogBook::SaveLog() const { WriteFileAtomically(LogFile, Bytes()); }

}  // namespace ambrelet
