// ambrelet test: plays scenarios against a project without a display and
// reports for people, as TAP or as JUnit XML.

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/ambrelet/Args.h"
#include "apps/ambrelet/Commands.h"
#include "apps/ambrelet/ProjectInput.h"
#include "base/AtomicFile.h"
#include "scenario/ScenarioReport.h"
#include "scenario/TScenario.h"
#include "scenario/TScenarioRunner.h"

namespace ambrelet::cli {
namespace {

namespace fs = std::filesystem;

// Passed to Args as the help text. Its promise of exit status 2 for an unreadable scenario line is
// kept by the kExitUsage return in Run.
constexpr const char* kUsage =
    "Usage: ambrelet test [options] <project folder> <scenario>...\n"
    "\n"
    "Plays each scenario against the project without a display and without\n"
    "a web engine: the project is loaded and shown as the runtime shows it,\n"
    "then each test's events (links, titles, clicks, typing, page calls,\n"
    "time, resizing) run and its Expect lines are checked. Nothing is\n"
    "started, opened, played or saved. A scenario may be a folder: its\n"
    "*.scenario files run in name order.\n"
    "\n"
    "Options:\n"
    "  --tap              write TAP (version 13) instead of the report for people\n"
    "  --junit <file>     also write JUnit XML to <file> ('-': on stdout, in\n"
    "                     place of the report)\n"
    "  -h, --help         show this help\n"
    "\n"
    "The scenario lines are described in docs/authoring/testing.md.\n"
    "\n"
    "Exit status: 0 when every test passed, 1 when a test failed or the\n"
    "project is not there, 2 for a wrong command line or a scenario line\n"
    "that cannot be read (its file and line are named).\n";

// Gives the runner a normalized absolute path that always ends in "/": run from /work,
// "app/../proj" becomes "/work/proj/".
std::string FolderWithSlash(const std::string& folder) {
  std::string path = fs::absolute(folder).lexically_normal().string();
  if (!path.ends_with('/')) path += '/';
  return path;
}

// The scenario files an argument names: itself, or a folder's *.scenario.
bool ScenarioFiles(const std::string& argument, std::vector<std::string>& out, std::string& error) {
  // Every filesystem call takes ec, so a missing or unreadable path never throws. is_directory
  // then answers false and the exists check below reports it.
  std::error_code ec;
  if (fs::is_directory(argument, ec)) {
    std::vector<std::string> found;
    // Only direct children are listed, not subfolders. If the iterator fails, the loop runs zero
    // times and the folder is reported as holding no .scenario file.
    for (const auto& entry : fs::directory_iterator(argument, ec)) {
      if (entry.is_regular_file(ec) && entry.path().extension() == ".scenario") found.push_back(entry.path().string());
    }
    if (found.empty()) {
      error = argument + ": the folder holds no .scenario file";
      return false;
    }
    // Directory iteration order is unspecified, so the full paths are sorted (byte order) to give
    // the name order the usage text promises.
    std::sort(found.begin(), found.end());
    out.insert(out.end(), found.begin(), found.end());
    return true;
  }
  // Any existing non-folder is taken as a scenario, whatever its extension; whether it can be read
  // is left to ReadScenario.
  if (!fs::exists(argument, ec)) {
    error = argument + ": no such file or folder";
    return false;
  }
  out.push_back(argument);
  return true;
}

// Whatever a test asks of the desktop's folders (favourites, settings
// files) lands in a private folder that goes when the run ends.
class PrivateFolders {
 public:
  // mkdtemp rewrites the XXXXXX in pattern's own buffer. On failure folder_ stays empty, the XDG
  // variables are left alone and Made() is false. The config, data and cache subfolders are not
  // created here.
  PrivateFolders() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ambrelet-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    ::setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (folder_ + "/cache").c_str(), 1);
  }
  // Removes the whole tree and ignores errors. The XDG variables still name it afterwards.
  ~PrivateFolders() {
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }
  bool Made() const { return !folder_.empty(); }

 private:
  std::string folder_;
};

// Parses the options, checks the project, reads every scenario, runs every test, then writes the
// reports. Each step can return early with its own status.
int Run(const std::vector<std::string>& argv) {
  Args args("test", kUsage);
  bool tap = false;
  std::string junit;
  args.Flag("tap", 0, &tap);
  args.Value("junit", 0, &junit);
  // At least two positionals and no upper limit: size_t(-1) is the largest count.
  args.Positional(2, static_cast<std::size_t>(-1), "a project folder and at least one scenario");
  // Parse hands back a status only when the run must stop there, for help or a bad option, and Run
  // returns that status as is.
  if (auto status = args.Parse(argv)) return *status;
  // Catches "--junit" given with an empty value, which would otherwise mean no JUnit output at
  // all.
  if (args.Given("junit") && junit.empty()) return args.Usage("--junit needs a file name");

  const std::string project = args.Rest()[0];
  ProjectInput input;
  std::string problem;
  if (!fs::is_directory(project)) return args.Fail(project + ": is not a project folder");
  if (!FindProjectInput(project, input, problem)) return args.Fail(problem);

  // Every scenario is read before anything runs: a broken line is a
  // mistake in the test, not a failure of the project.
  std::vector<std::string> files;
  // Rest()[0] is the project, so scenarios start at index 1. The first bad argument stops
  // everything before any scenario is read.
  for (std::size_t i = 1; i < args.Rest().size(); ++i) {
    if (!ScenarioFiles(args.Rest()[i], files, problem)) return args.Usage(problem);
  }
  std::vector<TScenarioResults> runs;
  for (const auto& file : files) {
    try {
      // Each entry pairs a parsed scenario with an empty result list that the loop below fills.
      // ReadScenario signals an unreadable line by throwing ScenarioError.
      runs.push_back({ReadScenario(file), {}});
    } catch (const ScenarioError& error) {
      std::fprintf(stderr, "ambrelet test: %s\n", error.what());
      return kExitUsage;
    }
  }

  // Made only after all input has been read. It lives until Run returns, so the folder is removed
  // after the reports have been written.
  PrivateFolders folders;
  if (!folders.Made()) return args.Fail("cannot make a private temporary folder");
  TScenarioRunner runner(FolderWithSlash(project));
  bool failed = false;
  for (auto& run : runs) {
    for (const auto& test : run.scenario.tests) {
      run.tests.push_back(runner.Run(test));
      // Every test runs even after one fails; failed only records whether any did.
      failed = failed || !run.tests.back().Passed();
    }
  }

  if (!junit.empty()) {
    const std::string xml = JUnitReport(runs);
    // "-" puts the XML on stdout, and the check below then skips the other report so stdout holds
    // only XML.
    if (junit == "-") {
      std::fputs(xml.c_str(), stdout);
    } else {
      try {
        WriteFileAtomically(junit, xml);
      } catch (const std::exception& error) {
        // Returning here also skips the TAP or people report.
        return args.Fail(junit + ": " + error.what());
      }
    }
  }
  if (junit != "-") std::fputs((tap ? TapReport(runs) : PeopleReport(runs)).c_str(), stdout);
  return failed ? kExitFailure : kExitOk;
}

// Constructing this at static initialisation appends "test" to AllCommands().
const Register kTest("test", "play scenarios against a project without a display", Run);

}  // namespace
}  // namespace ambrelet::cli
