// Fuzzes the project reader: bytes -> lines (descrambling, decoding) and the
// whole loader on an inert platform. Anything but an ambrelet::Error
// escaping, a crash or a sanitizer report is a finding. Also checks that
// writing the read lines back (plain and scrambled) reads as the same lines.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "FuzzScratch.h"
#include "platform/fake/FakePlatform.h"
#include "base/Errors.h"
#include "project/ProjectFile.h"
#include "runtime/TQXBuilder.h"

namespace {

const std::string& Folder() {
  static const std::string folder = ambrelet::fuzz::ScratchFolder() + "/";
  return folder;
}

void CheckRoundTrip(const ambrelet::Lines& lines) {
  if (lines.size() < 2) return;
  for (const bool scrambled : {false, true}) {
    std::string bytes;
    try {
      bytes = ambrelet::EncodeProjectBytes(lines, scrambled, "fuzz");
    } catch (const ambrelet::ProjectError&) {
      continue;  // decoded lines always encode, but a line may hold no break
    }
    ambrelet::Lines back = ambrelet::DecodeProjectBytes(bytes);
    ambrelet::Lines expected = lines;
    expected[0] = scrambled ? std::string(ambrelet::kScrambledMarker)
                            : (lines[0] == ambrelet::kScrambledMarker
                                   ? std::string(ambrelet::kPlainHeader)
                                   : lines[0]);
    if (back != expected) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckRoundTrip(ambrelet::DecodeProjectBytes(bytes));

  const std::string path = Folder() + "Config.WEX";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  ambrelet::fake::FakePlatform platform;
  ambrelet::HostOptions options;
  options.base_folder = Folder();
  options.first_host = false;  // leaves the process-wide picture cache alone
  try {
    ambrelet::TQXBuilder host(platform, options);
  } catch (const ambrelet::Error&) {
  }
  return 0;
}
