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
    "  -o <executable>     the file to write (required)\n"
    "  --runtime <file>    the runtime program (default: Builder next to ambrelet)\n"
    "  --level none|fastest|default|maximum\n"
    "  --progress          show progress on stderr even when it is not a terminal\n";

int Run(const std::vector<std::string>& args) {
  ParsedOptions o;
  std::string error;
  if (!ParseOptions(args, o, error)) {
    std::fprintf(stderr, "ambrelet bundle: %s\n\n%s", error.c_str(), kUsage);
    return kExitUsage;
  }
  if (o.help) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  if (o.positional.size() != 1 || o.output.empty()) {
    std::fprintf(stderr, "ambrelet bundle: needs one project folder and -o <executable>\n\n%s", kUsage);
    return kExitUsage;
  }
  BundleOptions b;
  b.ProjectFolder = o.positional[0];
  b.Output = o.output;
  b.Runtime = o.runtime.empty() ? FolderOf(OwnExecutablePath(nullptr)) + "Builder" : o.runtime;
  b.Level = o.level;
  ProgressLine progress(o.progress);
  b.OnProgress = progress.Handler();
  b.OnWarning = [&](const std::string& w) {
    progress.Finish();
    std::fprintf(stderr, "ambrelet bundle: warning: %s\n", w.c_str());
  };
  if (o.progress) {
    b.OnStep = [&](const std::string& s) {
      progress.Finish();
      std::fprintf(stderr, "%s\n", s.c_str());
    };
  }
  try {
    BundleProject(b);
  } catch (const std::exception& e) {
    progress.Finish();
    std::fprintf(stderr, "ambrelet bundle: %s\n", e.what());
    return kExitFailure;
  }
  progress.Finish();
  return kExitOk;
}

const Register kBundle("bundle", "pack a project folder into one self-contained executable", Run);

}  // namespace
}  // namespace ambrelet::cli
