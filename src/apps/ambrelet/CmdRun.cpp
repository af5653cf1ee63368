// ambrelet run: shows a project folder in the runtime and reloads it
// whenever one of its files changes.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/ambrelet/Args.h"
#include "apps/ambrelet/Commands.h"
#include "apps/ambrelet/ProjectInput.h"
#include "base/FileUtil.h"
#include "packaging/Startup.h"

namespace ambrelet::cli {
namespace {

constexpr const char* kUsage =
    "Usage: ambrelet run [options] <project folder> [-- <arguments for the project>]\n"
    "\n"
    "Starts the runtime on the project folder. When Config.WEX, a picture, a\n"
    "sound or a page in the folder changes, the project is read again and the\n"
    "state you were looking at is applied again, with the window where it\n"
    "was. An edit that does not load leaves the last good project running and\n"
    "shows the error (file and line) in a small overlay until you fix it.\n"
    "\n"
    "The developer tools are on (right-click a page, Inspect Element), and\n"
    "the runtime says on stderr whether pages run in the web process\n"
    "sandbox (see docs/security.md).\n"
    "\n"
    "Options:\n"
    "  --trace            print each action, scan, state and swallowed failure\n"
    "                     on stderr, one line each\n"
    "  --no-reload        do not watch the folder\n"
    "  --runtime <file>   the runtime program (default: Builder beside ambrelet)\n"
    "  -h, --help         show this help\n"
    "\n"
    "Exit status: the runtime's; 1 when the project or the runtime is not\n"
    "found, 2 for a wrong command line.\n";

// Builds the runtime's command line and replaces this process with it through execv, so on success
// the exit status is the runtime's own. The function returns only when the checks or execv fail.
int Run(const std::vector<std::string>& argv) {
  Args args("run", kUsage);
  bool trace = false, no_reload = false;
  std::string runtime;
  args.Flag("trace", 0, &trace);
  args.Flag("no-reload", 0, &no_reload);
  args.Value("runtime", 0, &runtime);
  // The first positional is the project folder; any further ones, such as those after "--", are
  // handed to the runtime.
  args.Positional(1, static_cast<std::size_t>(-1), "a project folder");
  if (auto status = args.Parse(argv)) return *status;

  const std::string folder = args.Rest()[0];
  ProjectInput input;
  std::string problem;
  // The folder must exist as a directory before FindProjectInput looks inside it.
  if (!std::filesystem::is_directory(folder)) return args.Fail(folder + ": is not a project folder");
  if (!FindProjectInput(folder, input, problem)) return args.Fail(problem);
  // The default runtime is Builder in this executable's own folder.
  if (runtime.empty()) runtime = FolderOf(OwnExecutablePath(nullptr)) + "Builder";
  // Only that the runtime is a regular file is checked here; execv reports a file it cannot run.
  if (!IsRegularFile(runtime)) return args.Fail(runtime + ": no runtime there (give --runtime)");

  // The project is passed as an absolute path, followed by --develop; --reload and --trace are
  // added after it when chosen.
  std::vector<std::string> command = {runtime, "--project=" + std::filesystem::absolute(folder).string(),
                                      "--develop"};
  if (!no_reload) command.push_back("--reload");
  if (trace) command.push_back("--trace");
  // Extra arguments come last, in the order given, after the runtime's own flags.
  command.insert(command.end(), args.Rest().begin() + 1, args.Rest().end());
  std::vector<char*> raw;
  // execv needs a nullptr-terminated array of char*. The pointers point into the strings held by
  // command, which stay alive until the call.
  for (auto& c : command) raw.push_back(c.data());
  raw.push_back(nullptr);
  ::execv(runtime.c_str(), raw.data());
  // Reached only when execv failed; errno holds the reason.
  return args.Fail(runtime + ": " + std::strerror(errno));
}

const Register kRun("run", "show a project and reload it whenever a file changes", Run);

}  // namespace
}  // namespace ambrelet::cli
