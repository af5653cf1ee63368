#include "installer/SetupLog.h"

#include "base/Errors.h"
#include "base/AtomicFile.h"
#include "base/Windows1252.h"

namespace ambrelet {

std::string TSetupLogBook::Bytes() const {
  std::vector<std::string> lines{"SetupLOG", "NAME=" + AppName, "KEY=" + KeyName};
  lines.insert(lines.end(), entries_.begin(), entries_.end());
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string encoded;
    std::size_t bad = 0;
    if (!TryEncodeWindows1252(lines[i], encoded, bad)) {
      throw Error(LogFile + ":" + std::to_string(i + 1) + ": \"" + lines[i] +
                  "\" holds a character that Windows-1252 cannot store");
    }
    out += encoded;
    out += "\r\n";
  }
  return out;
}

void TSetupLogBook::SaveLog() const { WriteFileAtomically(LogFile, Bytes()); }

}  // namespace ambrelet
