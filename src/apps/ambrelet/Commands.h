#pragma once
// Subcommands register themselves here, one file each (CmdCheck.cpp,
// CmdArchive.cpp, ...), so adding one touches no shared file.

#include <functional>
#include <string>
#include <vector>

namespace ambrelet::cli {

// Exit codes scripts can rely on.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the job failed (bad input, load error)
inline constexpr int kExitUsage = 2;    // wrong command line

struct Command {
  std::string name;
  std::string summary;
  std::function<int(const std::vector<std::string>&)> run;
};

std::vector<Command>& AllCommands();

struct Register {
  Register(std::string name, std::string summary,
           std::function<int(const std::vector<std::string>&)> run) {
    AllCommands().push_back({std::move(name), std::move(summary), std::move(run)});
  }
};

}  // namespace ambrelet::cli
