// Fuzzes the check pass of `ambrelet check` on decoded project lines: it
// walks the same grammar as the loader and must never read past a block
// or crash, whatever the lines hold. Pictures are looked up in an empty
// folder.

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzScratch.h"
#include "project/ProjectCheck.h"
#include "project/ProjectFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = ambrelet::fuzz::ScratchFolder() + "/";
  const auto lines =
      ambrelet::DecodeProjectBytes(std::string(reinterpret_cast<const char*>(data), size));
  const auto result = ambrelet::CheckProjectLines(lines, folder);
  for (const auto& w : result.warnings) {
    if (w.line < 1 || static_cast<std::size_t>(w.line) > lines.size()) std::abort();
  }
  return 0;
}
