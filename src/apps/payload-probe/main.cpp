// payload-probe: the start-up and exit of a runtime without any window.
// Prints the folder the project would be loaded from; with --wait it stays
// until a signal ends it. The packaging tests bundle it in place of the
// runtime to watch the temporary folder come and go.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "packaging/Startup.h"

int main(int argc, char** argv) {
  ambrelet::InstallCleanupHandlers();
  std::string base;
  try {
    base = ambrelet::DetermineBaseFolder(ambrelet::OwnExecutablePath(argv[0]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "payload-probe: %s\n", e.what());
    return 1;
  }
  std::printf("%s\n", base.c_str());
  std::fflush(stdout);
  if (argc > 1 && std::strcmp(argv[1], "--wait") == 0) {
    for (;;) pause();
  }
  ambrelet::ExitCleanup();
  return 0;
}
