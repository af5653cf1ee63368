// ambrelet: the command-line tool for people who make Ambrelets.

#include <cstdio>
#include <string>
#include <vector>

#include "apps/ambrelet/Commands.h"

namespace {

void PrintHelp() {
  std::printf("Usage: ambrelet <command> [options]\n\nCommands:\n");
  for (const auto& c : ambrelet::cli::AllCommands()) {
    std::printf("  %-12s %s\n", c.name.c_str(), c.summary.c_str());
  }
  std::printf("\nRun 'ambrelet <command> --help' for the options of a command.\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintHelp();
    return args.empty() ? ambrelet::cli::kExitUsage : 0;
  }
  for (const auto& c : ambrelet::cli::AllCommands()) {
    if (c.name == args[0]) {
      std::vector<std::string> rest(args.begin() + 1, args.end());
      return c.run(rest);
    }
  }
  std::fprintf(stderr, "ambrelet: unknown command '%s'\n", args[0].c_str());
  PrintHelp();
  return ambrelet::cli::kExitUsage;
}
