// ambrelet: the command-line tool for people who make Ambrelets.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "apps/ambrelet/Commands.h"

#ifndef AMBRELET_VERSION
// The version that --version prints when the build does not define one.
#define AMBRELET_VERSION "unknown"
#endif

namespace {

// Writes the usage text and every registered command to the given stream. main sends it to stderr
// with the usage exit code after a mistake, and to stdout when help is asked for.
void PrintHelp(std::FILE* to) {
  std::fprintf(to, "Usage: ambrelet <command> [options]\n       ambrelet --version\n\nCommands:\n");
  // In name order: the commands register in whatever order they link.
  std::vector<const ambrelet::cli::Command*> commands;
  for (const auto& c : ambrelet::cli::AllCommands()) commands.push_back(&c);
  std::sort(commands.begin(), commands.end(), [](auto* a, auto* b) { return a->name < b->name; });
  for (const auto* c : commands) std::fprintf(to, "  %-12s %s\n", c->name.c_str(), c->summary.c_str());
  std::fprintf(to, "\nRun 'ambrelet <command> --help' for the options of a command.\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Drops argv[0], so args[0] is the command name.
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    PrintHelp(stderr);
    return ambrelet::cli::kExitUsage;
  }
  // These options are checked before the command table, so a registered command named help,
  // --version or -V would never be reached.
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintHelp(stdout);
    return ambrelet::cli::kExitOk;
  }
  if (args[0] == "--version" || args[0] == "-V") {
    std::printf("ambrelet %s\n", AMBRELET_VERSION);
    return ambrelet::cli::kExitOk;
  }
  // The first command whose name matches runs with the arguments after its name, and its result
  // becomes the exit status.
  for (const auto& c : ambrelet::cli::AllCommands()) {
    if (c.name == args[0]) {
      std::vector<std::string> rest(args.begin() + 1, args.end());
      return c.run(rest);
    }
  }
  std::fprintf(stderr, "ambrelet: unknown command '%s'\n\n", args[0].c_str());
  PrintHelp(stderr);
  return ambrelet::cli::kExitUsage;
}
