#include "behaviour/OpenClient.h"

#include <vector>

#include "behaviour/ExecProgram.h"
#include "platform/ports/Services.h"

namespace ambrelet {

namespace {

constexpr const char kProgramFiles[] = "%ProgramFiles%";

// Field codes of a desktop entry's Exec line stand for files or addresses
// handed over by the desktop; a client started on its own gets none.
bool IsFieldCode(const std::string& arg) {
  static const char* const kCodes[] = {"%f", "%F", "%u", "%U", "%d", "%D", "%n",
                                       "%N", "%i", "%c", "%k", "%v", "%m"};
  for (const char* code : kCodes) {
    if (arg == code) return true;
  }
  return false;
}

std::string UnescapePercent(std::string arg) {
  for (auto pos = arg.find("%%"); pos != std::string::npos; pos = arg.find("%%", pos + 1)) {
    arg.erase(pos, 1);
  }
  return arg;
}

}  // namespace

void SplitClientCommand(const std::string& command, std::string& program, std::string& params) {
  // A switch is a "/" at the start of a word; a "/" inside a path (and on
  // this system every absolute path starts with one) is no switch.
  for (std::size_t i = 1; i < command.size(); ++i) {
    if (command[i] == '/' && command[i - 1] == ' ') {
      program = command.substr(0, i - 1);
      params = command.substr(i - 1);
      return;
    }
  }
  program = command;
  params.clear();
}

void OpenClient(IShell& shell, const std::string& kind, bool program_files_substitution,
                const std::string& search_path) {
  const auto command = shell.DefaultClientCommand(kind);
  if (!command || command->empty()) return;

  std::string program, params;
  SplitClientCommand(*command, program, params);
  if (program_files_substitution) {
    const auto pos = program.find(kProgramFiles);
    if (pos != std::string::npos) {
      program.replace(pos, sizeof(kProgramFiles) - 1, shell.ProgramFilesFolder());
    }
  }

  std::vector<std::string> args;
  for (const auto& part : {program, params}) {
    for (auto& arg : SplitArguments(part)) {
      if (!IsFieldCode(arg)) args.push_back(UnescapePercent(std::move(arg)));
    }
  }
  if (args.empty()) return;

  std::string executable = args.front();
  args.erase(args.begin());
  if (executable.find('/') != std::string::npos || executable.find('\\') != std::string::npos) {
    executable = ResolveLocalPath(executable);
  } else {
    const auto found = FindOnSearchPath(executable, search_path);
    if (!found) return;
    executable = *found;
  }
  shell.Launch(executable, args, "");
}

void OpenClient(IShell& shell, const std::string& kind, bool program_files_substitution) {
  OpenClient(shell, kind, program_files_substitution, DefaultSearchPath());
}

}  // namespace ambrelet
