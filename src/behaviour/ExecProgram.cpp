#include "behaviour/ExecProgram.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <memory>

#include "platform/ports/Services.h"
#include "project/FileLookup.h"
#include "project/Text.h"

namespace ambrelet {

namespace {

constexpr std::size_t kMaxParams = 1000;
constexpr const char* kFallbackSearchPath = "/usr/local/bin:/usr/bin:/bin";

// A file in the sense of the program starter: anything but a folder.
bool IsFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string CurrentFolder() {
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  return cwd ? std::string(cwd.get()) : std::string();
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  const std::string cwd = CurrentFolder();
  return cwd.empty() ? path : cwd + "/" + path;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// An address or a mail link rather than a file name: a scheme of two or
// more characters before ":" ("C:" is a drive, not a scheme), or "www.".
bool IsAddress(const std::string& text) {
  if (StartsWith(text, "www.")) return true;
  const auto colon = text.find(':');
  if (colon == std::string::npos || colon < 2) return false;
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// A file that exists: start it when it is executable, else open it.
ProgramStart PlanFile(const std::string& resolved, const std::string& params) {
  ProgramStart start;
  const std::string path = Absolute(resolved);
  if (IsExecutableFile(path)) {
    start.kind = ProgramStart::Kind::Launch;
    start.program = path;
    start.args = SplitArguments(params);
    start.working_dir = FolderOf(path);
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

std::vector<std::string> SplitArguments(const std::string& text) {
  std::vector<std::string> args;
  std::string current;
  bool in_word = false;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;  // "" is an empty argument
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (in_word) args.push_back(current);
      current.clear();
      in_word = false;
    } else {
      current += c;
      in_word = true;
    }
  }
  if (in_word) args.push_back(current);
  return args;
}

std::string ResolveLocalPath(const std::string& path) {
  // Backslashes become slashes; doubled separators (a folder ending with
  // "/" followed by a "\\"-led name) collapse.
  std::string converted;
  for (char c : ToSlashes(path)) {
    if (c == '/' && !converted.empty() && converted.back() == '/') continue;
    converted += c;
  }
  if (converted.empty()) return converted;
  return FindPath(converted).value_or(converted);
}

std::optional<std::string> FindOnSearchPath(const std::string& program,
                                            const std::string& search_path) {
  if (program.empty() || program.find('/') != std::string::npos ||
      program.find('\\') != std::string::npos || program == "." || program == "..") {
    return std::nullopt;
  }
  std::size_t pos = 0;
  while (pos <= search_path.size()) {
    auto next = search_path.find(':', pos);
    if (next == std::string::npos) next = search_path.size();
    const std::string folder = search_path.substr(pos, next - pos);
    pos = next + 1;
    // An empty or relative entry stands for the current folder: never.
    if (folder.empty() || folder[0] != '/') continue;
    const std::string candidate = folder + (folder.back() == '/' ? "" : "/") + program;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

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

std::string DefaultSearchPath() {
  const char* path = std::getenv("PATH");
  return path != nullptr ? std::string(path) : std::string(kFallbackSearchPath);
}

void ExecProgram(IShell& shell, const std::string& text) {
  ExecProgram(shell, text, DefaultSearchPath());
}

}  // namespace ambrelet
