// Fuzzes text variable expansion against a host whose globals refer to
// themselves and to each other. The first input byte picks the variant
// (base, scan, list); the rest is the text. Every call must return, with a
// result within the documented bound; only ambrelet::Error may escape, and
// only from the list variant.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzScratch.h"
#include "platform/fake/FakePlatform.h"
#include "base/Errors.h"
#include "project/TextVariables.h"
#include "runtime/TBMainDialog.h"
#include "runtime/TQXBuilder.h"

namespace {

struct Fixture {
  Fixture() {
    const std::string folder = ambrelet::fuzz::ScratchFolder() + "/";
    std::ofstream(folder + "Config.WEX", std::ios::binary)
        << "Vellumkite=V3.0\r\nr\r\nObject=GlobalVars\r\nHome=start.htm\r\nSelf=<_Self_>x\r\n"
           "Twice=<_Twice_><_Twice_>\r\nA=<_B_>\r\nB=<_A_>\r\nstate=s\r\nOpen=<_\r\nClose=_>\r\n"
           "end\r\n";
    HostOptions options;
    options.base_folder = folder;
    host = std::make_unique<ambrelet::TQXBuilder>(platform, options);
    host->CurrentStateName = "<_state_>";
  }
  using HostOptions = ambrelet::HostOptions;
  ambrelet::fake::FakePlatform platform;
  std::unique_ptr<ambrelet::TQXBuilder> host;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  if (size == 0) return 0;
  const int variant = data[0] % 3;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  ambrelet::VariableExtras extras;
  if (variant == 1) extras.scan = "<_scan_>" + text.substr(0, 16);
  if (variant == 2) {
    extras.param_piece = [&text](int n) {
      return n % 2 ? text.substr(0, static_cast<std::size_t>(n)) : std::string("<_param1_>");
    };
  }
  try {
    const std::string out =
        ambrelet::ExpandTextVariables(fixture.host->MainDialog(), text, extras);
    if (out.size() > text.size() + ambrelet::kMaxExpandedLength) std::abort();
  } catch (const ambrelet::Error&) {
    if (variant != 2) std::abort();
  }
  return 0;
}
