#include "behaviour/ExecProgram.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "base/FileUtil.h"
#include "base/Text.h"
#include "platform/ports/Services.h"

namespace ambrelet {

namespace {

constexpr std::size_t kMaxParams = 1000;
// A file in the sense of the program starter: anything but a folder.
bool IsFile(const std::string& path) { return PathExists(path) && !IsFolder(path); }

std::string CurrentFolder() {
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  return cwd ? std::string(cwd.get()) : std::string();
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  const std::string cwd = CurrentFolder();
  return cwd.empty() ? path : cwd + "/" + path;
}

// A file that exists: start it when it is executable, else open it.
ProgramStart PlanFile(const std::string& resolved, const std::string& params) {
  ProgramStart start;
  const std::string path = Absolute(resolved);
  if (IsExecutableFile(path)) {
    start.kind = ProgramStart::Kind::Launch;
    start.program = path;
    start.args = SplitArguments(params);
    // The folder without its trailing "/" (the root keeps it).
    start.working_dir = FolderOf(path);
    if (start.working_dir.size() > 1) start.working_dir.pop_back();
  } else {
    start.kind = ProgramStart::Kind::OpenDefault;
    start.program = path;
  }
  return start;
}

// A text that names no existing file: an address, a folder or a program
// on the search path.
ProgramStart PlanName(const std::string& name, const std::string& params,
                      const std::string& search_path) {
  ProgramStart start;
  if (name.empty()) return start;
  if (IsAddress(name)) {
    start.kind = ProgramStart::Kind::OpenDefault;
    start.program = name;
    return start;
  }
  const std::string resolved = ResolveLocalPath(name);
  if (IsFolder(resolved)) {
    start.kind = ProgramStart::Kind::OpenDefault;
    start.program = Absolute(resolved);
    return start;
  }
  if (auto found = FindOnSearchPath(name, search_path)) {
    start.kind = ProgramStart::Kind::Launch;
    start.program = *found;
    start.args = SplitArguments(params);
  }
  return start;
}

}  // namespace

ProgramStart PlanProgram(const std::string& text, const std::string& search_path) {
  const std::string command = Trim(text);

  // The whole command line names a file.
  if (IsFile(ResolveLocalPath(command))) return PlanFile(ResolveLocalPath(command), "");

  // The front of it names a file; the rest are its parameters.
  std::string front = command;
  for (;;) {
    const auto blank = front.rfind(' ');
    if (blank == std::string::npos) break;
    front.erase(blank);
    const std::string resolved = ResolveLocalPath(front);
    if (IsFile(resolved)) {
      return PlanFile(resolved, command.substr(front.size() + 1, kMaxParams));
    }
  }

  // No file: one address or name, or a name with parameters.
  const auto first_blank = text.find(' ');
  if (first_blank == std::string::npos) return PlanName(text, "", search_path);
  return PlanName(text.substr(0, first_blank), text.substr(first_blank + 1, kMaxParams),
                  search_path);
}

void ExecProgram(IShell& shell, const std::string& text, const std::string& search_path) {
  const ProgramStart start = PlanProgram(text, search_path);
  switch (start.kind) {
    case ProgramStart::Kind::Launch:
      shell.Launch(start.program, start.args, start.working_dir);
      break;
    case ProgramStart::Kind::OpenDefault:
      shell.OpenDefault(start.program);
      break;
    case ProgramStart::Kind::None:
      break;
  }
}

void ExecProgram(IShell& shell, const std::string& text) {
  ExecProgram(shell, text, DefaultSearchPath());
}

}  // namespace ambrelet
