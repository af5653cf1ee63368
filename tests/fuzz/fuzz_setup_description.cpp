// Fuzzes the setup description reader: bytes -> lines (Windows-1252) ->
// settings. Anything but an ambrelet::Error escaping, a crash or a
// sanitizer report is a finding. Every accepted description must keep its
// installable names inside their folders.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "installer/SetupDescription.h"
#include "base/Errors.h"
#include "project/ProjectFile.h"
#include "base/Windows1252.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ambrelet;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Lines lines = SplitLines(bytes);
  for (auto& line : lines) line = DecodeWindows1252(line);
  try {
    const SetupDescription d = ReadSetupDescription(lines, "/w/", "Setup.ini");
    for (const auto& entry : d.Addfile) {
      if (!IsContainedPath(entry)) std::abort();
    }
    if (!IsPlainName(d.AmbreletTitle)) std::abort();
  } catch (const Error&) {
  }
  return 0;
}
