// Opens and extracts arbitrary bytes as a ZLB archive. Any crash, leak or
// sanitizer report is a fault; ArchiveError is the expected answer to bad
// input. Extraction runs with paths and CRC checks on, into a private
// folder that is emptied after every input.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include <zlib.h>

#include "packaging/Payload.h"
#include "packaging/TZLBArchive.h"

namespace {

char g_scratch[64];

void RemoveScratch() {
  std::string in = std::string(g_scratch) + "/in.zlb";
  unlink(in.c_str());
  rmdir(g_scratch);
}

const std::string& Scratch() {
  static const std::string dir = [] {
    std::snprintf(g_scratch, sizeof g_scratch, "/tmp/fuzz-archive-XXXXXX");
    if (!mkdtemp(g_scratch)) abort();
    atexit(RemoveScratch);
    return std::string(g_scratch);
  }();
  return dir;
}

}  // namespace

void OpenAndExtract(const std::uint8_t* data, std::size_t size) {
  const std::string archive = Scratch() + "/in.zlb";
  const std::string out = Scratch() + "/out";
  int fd = open(archive.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) abort();
  if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) abort();
  close(fd);

  ambrelet::TZLBArchive a;
  a.ExtractWithPath = true;
  a.CheckCRC = true;
  a.OnProgress = [](const std::string&, int percentage) {
    if (percentage < 0 || percentage > 100) abort();
  };
  try {
    if (a.OpenArchive(archive)) {
      for (int i = 0; i < a.FileCount(); ++i) {
        ambrelet::TZLBFileEntry e;
        a.GetFileEntry(i, e);
      }
      a.ExtractArchive(out);
    }
  } catch (const ambrelet::Error&) {
  }
  try {
    ambrelet::DeleteFolderTree(out);
  } catch (const ambrelet::Error&) {
    abort();
  }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  OpenAndExtract(data, size);
  // Most mutations break the archive CRC; the same bytes with the CRC put
  // right reach the directory and member code behind that check.
  if (size >= ambrelet::kZLBTrailerSize) {
    std::string fixed(reinterpret_cast<const char*>(data), size);
    std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(fixed.data()), static_cast<uInt>(size - ambrelet::kZLBTrailerSize)));
    for (int i = 0; i < 4; ++i) fixed[size - ambrelet::kZLBTrailerSize + i] = static_cast<char>(crc >> (8 * i));
    OpenAndExtract(reinterpret_cast<const std::uint8_t*>(fixed.data()), size);
  }
  return 0;
}
