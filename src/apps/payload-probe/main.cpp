// payload-probe: the start-up and exit of a runtime without any window.
// Prints the folder the project would be loaded from; with --wait it stays
// until a signal ends it; with --hold it reads one line from its input
// before it starts up (a test replaces the program meanwhile); with
// --title it prints the Title line of the project it found as well. The
// packaging tests bundle it in place of the runtime to watch the temporary
// folder come and go.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "packaging/Startup.h"

int main(int argc, char** argv) {
  bool wait = false;
  bool title = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--wait") == 0) wait = true;
    if (std::strcmp(argv[i], "--title") == 0) title = true;
    if (std::strcmp(argv[i], "--hold") == 0) {
      char line[16];
      if (std::fgets(line, sizeof line, stdin) == nullptr) return 2;
    }
  }
  ambrelet::InstallCleanupHandlers();
  std::string base;
  try {
    base = ambrelet::DetermineBaseFolder(ambrelet::OwnExecutablePath(argv[0]), ambrelet::kOwnExecutable);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "payload-probe: %s\n", e.what());
    return 1;
  }
  std::printf("%s\n", base.c_str());
  if (title) {
    std::ifstream project(base + "Config.WEX");
    std::string line;
    while (std::getline(project, line)) {
      if (line.rfind("Title=", 0) == 0) std::printf("%s\n", line.c_str());
    }
  }
  std::fflush(stdout);
  if (wait) {
    for (;;) pause();
  }
  ambrelet::ExitCleanup();
  return 0;
}
