// ambrelet bundle: one self-contained executable from a project folder.

#include <cstdio>
#include <string>
#include <vector>

#include "apps/ambrelet/Commands.h"
#include "apps/ambrelet/PackagingOptions.h"
#include "packaging/Bundle.h"
#include "base/FileUtil.h"
#include "packaging/Startup.h"

namespace ambrelet::cli {
namespace {

constexpr const char* kUsage =
    "Usage: ambrelet bundle <project folder> -o <executable> [options]\n"
    "\n"
    "Packs Config.WEX, Graphics/ (gfx.x), Sounds/ (snd.x), Additional/\n"
    "(Additional.x), every other folder (<folder>.x) and the other top-level\n"
    "files into a payload and appends it to a copy of the runtime. Running the result\n"
    "unpacks the project into a private temporary folder that is removed\n"
    "when the program ends.\n"
    "\n"
    "Options:\n"
    "  -o, --output <executable>\n"
    "                      the file to write (required)\n"
    "  --runtime <file>    the runtime program (default: Builder next to ambrelet)\n"
    "  --level none|fastest|default|maximum\n"
    "  --progress          show progress on stderr even when it is not a terminal\n"
    "  --no-progress       never show progress\n"
    "  -h, --help          show this help\n"
    "\n"
    "Exit status: 0 when the executable was written, 1 when it could not be, 2 for\n"
    "a wrong command line.\n";

// Run fills one BundleOptions from the command line, defaults the runtime, connects the progress,
// warning and step callbacks, and hands it all to BundleProject. Any std::exception thrown out of
// BundleProject becomes a failure exit carrying its message.
int Run(const std::vector<std::string>& argv) {
  Args args("bundle", kUsage);
  BundleOptions b;
  LevelOption level;
  ProgressOption progress_option;
  args.Value("output", 'o', &b.Output);
  args.Value("runtime", 0, &b.Runtime);
  level.Declare(args);
  progress_option.Declare(args);
  args.Positional(1, 1, "one project folder");
  // Parse returns a status only when it has finished the command itself, such as after --help or a
  // wrong argument, and that status becomes the exit code.
  if (auto status = args.Parse(argv)) return *status;
  // Positional(1, 1) already asks for exactly one folder, so by this point the one thing that can
  // be missing is -o.
  if (b.Output.empty()) return args.Usage("needs one project folder and -o <executable>");
  b.ProjectFolder = args.Rest()[0];
  // Without --runtime, the runtime is the file named Builder in the folder that holds ambrelet's
  // own executable. The name is appended straight onto what FolderOf returns, with no separator
  // added.
  if (b.Runtime.empty()) b.Runtime = FolderOf(OwnExecutablePath(nullptr)) + "Builder";
  b.Level = level.Level();
  ProgressLine progress(progress_option.Enabled());
  b.OnProgress = progress.Handler();
  // This lambda and the step lambda capture progress and args by reference, which are locals of
  // Run, so they must not be called once Run has returned.
  b.OnWarning = [&](const std::string& w) {
    progress.Finish();
    args.Warn(w);
  };
  // OnStep is set only when progress output is enabled, so with --no-progress, or when progress is
  // off by default, no step lines are printed.
  if (progress_option.Enabled()) {
    b.OnStep = [&](const std::string& s) {
      progress.Finish();
      std::fprintf(stderr, "%s\n", s.c_str());
    };
  }
  try {
    BundleProject(b);
  } catch (const std::exception& e) {
    // The progress line is finished before the failure message, just as it is before a warning or
    // a step line.
    progress.Finish();
    return args.Fail(e.what());
  }
  progress.Finish();
  return kExitOk;
}

const Register kBundle("bundle", "pack a project folder into one self-contained executable", Run);

}  // namespace
}  // namespace ambrelet::cli
