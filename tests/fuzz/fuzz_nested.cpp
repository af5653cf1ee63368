// Extracts arbitrary bytes as an archive into a scratch folder and unpacks
// every nested ".x" member as `archive extract --nested` does. After each
// input nothing may exist outside the destination: the folder around it
// holds only the destination and a sentinel archive, which must be
// neither unpacked nor deleted, and a link planted in the destination
// must still lead nowhere new.

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "FuzzArchiveInput.h"
#include "FuzzScratch.h"
#include "packaging/Payload.h"
#include "packaging/TZLBArchive.h"

namespace {

std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.insert(n);
    }
    closedir(d);
  }
  return names;
}

// root/ holds sentinel.x (a valid archive), outside/ (where the planted
// link points) and dest/ (recreated for every input).
const std::string& Root() {
  static const std::string root = [] {
    const std::string r = ambrelet::fuzz::ScratchFolder();
    ambrelet::TZLBArchive w;
    std::vector<std::uint8_t> bytes;
    w.CreateArchiveInMemory(bytes, {{"", "s.txt", "", std::string("sentinel")}});
    FILE* f = std::fopen((r + "/sentinel.x").c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) abort();
    std::fclose(f);
    if (mkdir((r + "/outside").c_str(), 0700) != 0) abort();
    return r;
  }();
  return root;
}

void Check(const std::string& root) {
  const std::set<std::string> expected = {"dest", "outside", "sentinel.x"};
  if (Entries(root) != expected) abort();
  if (!Entries(root + "/outside").empty()) abort();
}

void ExtractNested(std::vector<std::uint8_t> bytes) {
  const std::string root = Root();
  const std::string dest = root + "/dest";
  if (mkdir(dest.c_str(), 0700) != 0) abort();
  // A link where a nested archive's folder could go.
  if (symlink((root + "/outside").c_str(), (dest + "/docs").c_str()) != 0) abort();
  const std::uint64_t size = bytes.size();
  try {
    ambrelet::TZLBArchive a;
    a.ExtractWithPath = true;
    a.CheckCRC = true;
    a.OpenArchiveBytes(std::move(bytes), "input");
    ambrelet::UnpackBudget budget("input", size);
    ambrelet::ExtractArchiveNested(a, dest, budget);
  } catch (const ambrelet::Error&) {
  }
  Check(root);
  try {
    ambrelet::DeleteFolderTree(dest);
  } catch (const ambrelet::Error&) {
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RunAsIsAndWithCrcFixed(data, size, ExtractNested);
  return 0;
}
