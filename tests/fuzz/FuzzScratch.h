// One private scratch folder per fuzzing process, below $TMPDIR (or /tmp),
// removed with everything in it when the process ends normally; fuzz.sh
// gives each run its own TMPDIR for the runs that end in a finding.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace ambrelet::fuzz {

inline const std::string& ScratchFolder() {
  // Never destroyed, so the exit handler can still read it.
  static const std::string* folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ambrelet-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    return new std::string(pattern);
  }();
  static const bool registered = [] {
    return std::atexit([] {
             std::error_code ignored;
             std::filesystem::remove_all(*folder, ignored);
           }) == 0;
  }();
  (void)registered;
  return *folder;
}

}  // namespace ambrelet::fuzz
