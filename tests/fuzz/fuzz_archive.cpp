// Opens and extracts arbitrary bytes as a ZLB archive, read from memory.
// Any crash, leak or sanitizer report is a fault; ArchiveError is the
// expected answer to bad input. Extraction runs with paths and CRC checks
// on, into a private folder that is emptied after every input.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzArchiveInput.h"
#include "FuzzScratch.h"
#include "packaging/Payload.h"
#include "packaging/TZLBArchive.h"

namespace {

void OpenAndExtract(std::vector<std::uint8_t> bytes) {
  const std::string out = ambrelet::fuzz::ScratchFolder() + "/out";
  ambrelet::TZLBArchive a;
  a.ExtractWithPath = true;
  a.CheckCRC = true;
  a.OnProgress = [](const std::string&, int percentage) {
    if (percentage < 0 || percentage > 100) abort();
  };
  try {
    a.OpenArchiveBytes(std::move(bytes), "input");
    for (int i = 0; i < a.FileCount(); ++i) {
      ambrelet::TZLBFileEntry e;
      a.GetFileEntry(i, e);
    }
    a.ExtractArchive(out);
  } catch (const ambrelet::Error&) {
  }
  try {
    ambrelet::DeleteFolderTree(out);
  } catch (const ambrelet::Error&) {
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RunAsIsAndWithCrcFixed(data, size, OpenAndExtract);
  return 0;
}
