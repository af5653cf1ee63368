// ambrelet check: loads a project as the runtime would, on an inert
// platform, and reports what it describes and what looks wrong.

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "apps/ambrelet/Commands.h"
#include "apps/ambrelet/ProjectInput.h"
#include "platform/none/NonePlatform.h"
#include "base/Errors.h"
#include "installer/SetupCheck.h"
#include "project/ProjectCheck.h"
#include "project/ProjectFile.h"
#include "base/Text.h"
#include "runtime/TQXBuilder.h"

namespace ambrelet::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCheckHelp =
    "Usage: ambrelet check [--quiet] <project folder | project file | Setup.ini>\n"
    "\n"
    "Loads the project file (plain or scrambled) the way the runtime does,\n"
    "without showing anything, and prints a summary: the objects by kind and\n"
    "name, the states, the global variables, and the scans and action lists\n"
    "of each object. Then it lists warnings, each with file and line: keys\n"
    "that no kind knows, names used twice, a NormalState or PoppedState that\n"
    "names no state, state blocks for objects that do not exist, and pictures\n"
    "that are not found below the project folder.\n"
    "\n"
    "A file named Setup.ini is read as the installer reads its setup\n"
    "description; the warnings name Addfile entries, the licence and the\n"
    "wizard's pictures that are not found beside it, a language without\n"
    "texts, and a TargetFile that is not installed.\n"
    "\n"
    "Options:\n"
    "  -q, --quiet   print only the warnings and errors\n"
    "  -h, --help    show this help\n"
    "\n"
    "Exit status: 0 when the project loads (warnings or not), 1 when loading\n"
    "fails (the error names file and line), 2 for a wrong command line.\n";

// A project file whose name is not Config.WEX is loaded through a private
// folder that links it under that name, since the host always reads
// <folder>/Config.WEX.
class LoadFolder {
 public:
  explicit LoadFolder(const ProjectInput& input) {
    if (fs::path(input.file).filename() == "Config.WEX") {
      folder_ = input.folder;
      return;
    }
    std::string pattern = (fs::temp_directory_path() / "ambrelet-check-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw Error("cannot create a temporary folder");
    temp_ = pattern;
    fs::create_symlink(fs::absolute(input.file), temp_ / "Config.WEX");
    folder_ = temp_.string() + "/";
  }
  ~LoadFolder() {
    if (!temp_.empty()) {
      std::error_code ec;
      fs::remove_all(temp_, ec);
    }
  }
  LoadFolder(const LoadFolder&) = delete;
  LoadFolder& operator=(const LoadFolder&) = delete;
  const std::string& Folder() const { return folder_; }

 private:
  fs::path temp_;
  std::string folder_;
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

void PrintSummary(const ProjectInput& input, const Lines& lines, const ProjectCheckResult& r) {
  std::printf("Project %s (%s, %zu lines)\n", input.file.c_str(),
              IsScrambledHeader(lines) ? "scrambled" : "plain", lines.size());

  std::printf("\nObjects (%zu):\n", r.objects.size());
  for (const auto& o : r.objects) {
    std::string name = o.name.empty() ? "(no name)" : Quoted(o.name);
    std::string detail;
    if (!o.detail.empty()) detail = (o.kind == "Button" ? "  command " : "  style ") + Quoted(o.detail);
    std::printf("  %-10s %-24s line %-5d%s\n", o.kind.c_str(), name.c_str(), o.line, detail.c_str());
    for (const auto& s : o.scans) {
      const std::string action =
          s.command.empty() ? std::string("(no command)") : s.target + ": " + s.command;
      std::printf("      scan %s  source %s -> %s  (line %d)\n", Quoted(s.match).c_str(),
                  Quoted(s.source).c_str(), action.c_str(), s.line);
    }
    for (const auto& l : o.lists) {
      std::printf("      action list %s, %d action%s  (line %d)\n", Quoted(l.name).c_str(),
                  l.actions, l.actions == 1 ? "" : "s", l.line);
    }
  }

  std::printf("\nStates (%zu):\n", r.states.size());
  for (const auto& s : r.states) {
    std::string blocks;
    for (const auto& b : s.blocks) blocks += (blocks.empty() ? "" : ", ") + b;
    std::printf("  %-24s line %-5d %s\n", Quoted(s.name).c_str(), s.line,
                blocks.empty() ? "(no blocks)" : blocks.c_str());
  }

  std::printf("\nGlobal variables (%zu):\n", r.globals.size());
  for (const auto& g : r.globals) std::printf("  %-24s line %d\n", g.name.c_str(), g.line);
  std::printf("\nPictures listed: %zu\n", r.pictures.size());
}

int CheckSetup(const std::string& file, bool quiet) {
  SetupDescription d;
  std::vector<SetupWarning> warnings;
  try {
    warnings = CheckSetupDescription(file, d);
  } catch (const Error& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return kExitFailure;
  }
  if (!quiet) {
    std::printf("Setup description %s\n", file.c_str());
    std::printf("  title %s, language %s, program %s\n", Quoted(d.AmbreletTitle).c_str(), Quoted(d.Language).c_str(),
                Quoted(d.TargetFile).c_str());
    std::printf("  %zu file%s to install, licence page %s, readme %s, program group %s\n\n", d.Addfile.size(),
                d.Addfile.size() == 1 ? "" : "s", d.HasLicence() ? "yes" : "no", d.HasReadMe() ? "yes" : "no",
                Trim(d.Folder).empty() ? "none" : Quoted(d.Folder).c_str());
  }
  for (const auto& w : warnings) {
    if (w.line > 0) std::printf("%s:%d: warning: %s\n", file.c_str(), w.line, w.message.c_str());
    else std::printf("%s: warning: %s\n", file.c_str(), w.message.c_str());
  }
  if (!quiet) std::printf("%s reads: %zu warning%s\n", file.c_str(), warnings.size(), warnings.size() == 1 ? "" : "s");
  return kExitOk;
}

int RunCheck(const std::vector<std::string>& args) {
  bool quiet = false;
  std::string path;
  for (const auto& a : args) {
    if (a == "-h" || a == "--help") {
      std::fputs(kCheckHelp, stdout);
      return kExitOk;
    } else if (a == "-q" || a == "--quiet") {
      quiet = true;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "ambrelet check: unknown option '%s'\n\n%s", a.c_str(), kCheckHelp);
      return kExitUsage;
    } else if (path.empty()) {
      path = a;
    } else {
      std::fprintf(stderr, "ambrelet check: only one project can be checked\n\n%s", kCheckHelp);
      return kExitUsage;
    }
  }
  if (path.empty()) {
    std::fprintf(stderr, "ambrelet check: no project given\n\n%s", kCheckHelp);
    return kExitUsage;
  }

  if (SameText(fs::path(path).filename().string(), "Setup.ini") && fs::is_regular_file(path)) {
    return CheckSetup(path, quiet);
  }

  ProjectInput input;
  std::string problem;
  if (!FindProjectInput(path, input, problem)) {
    std::fprintf(stderr, "error: %s\n", problem.c_str());
    return kExitFailure;
  }

  Lines lines;
  try {
    lines = ReadProjectLines(input.file);
  } catch (const Error& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return kExitFailure;
  }
  const ProjectCheckResult result = CheckProjectLines(lines, input.folder);

  std::string load_error;
  try {
    LoadFolder folder(input);
    none::NonePlatform platform;
    HostOptions options;
    options.program_path = "ambrelet-check";
    options.base_folder = folder.Folder();
    // Not a first host: the check needs neither the process-wide picture
    // cache nor the user agent, and leaves both alone.
    options.first_host = false;
    TQXBuilder host(platform, options);
  } catch (const ProjectError& e) {
    // Name the file the user gave, not the private link.
    load_error = ProjectError(input.file, e.Line(), e.Reason()).what();
  } catch (const std::exception& e) {
    load_error = input.file + ": " + e.what();
  }

  if (!quiet && load_error.empty()) {
    PrintSummary(input, lines, result);
    std::printf("\n");
  }
  for (const auto& w : result.warnings) {
    std::printf("%s:%d: warning: %s\n", input.file.c_str(), w.line, w.message.c_str());
  }
  if (!load_error.empty()) {
    std::fprintf(stderr, "error: %s\n", load_error.c_str());
    return kExitFailure;
  }
  if (!quiet) {
    std::printf("%s loads: %zu warning%s\n", input.file.c_str(), result.warnings.size(),
                result.warnings.size() == 1 ? "" : "s");
  }
  return kExitOk;
}

const Register kCheck("check", "check a project file and report problems with line numbers",
                      RunCheck);

}  // namespace
}  // namespace ambrelet::cli
