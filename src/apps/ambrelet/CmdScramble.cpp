// ambrelet scramble / unscramble: rewrite a project file in the other form.
// The output is written to a temporary file beside it and renamed, so it is
// either complete or untouched.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/ambrelet/Commands.h"
#include "apps/ambrelet/ProjectInput.h"
#include "base/Errors.h"
#include "project/ProjectFile.h"

namespace ambrelet::cli {
namespace {

std::string Help(const std::string& name, bool scrambled) {
  return "Usage: ambrelet " + name + " <project folder | project file> -o <output file>\n\n" +
         (scrambled
              ? "Writes the project file in scrambled form: line 0 becomes the marker\n"
                "\"Vellumkite=V3.0E\" and every later line is scrambled. The input may be\n"
                "plain or scrambled already.\n"
              : "Writes the project file in plain form. A scrambled input's marker line\n"
                "becomes \"Vellumkite=V3.0\"; a plain input is copied line by line.\n") +
         "\nLines are written with CR LF in Windows-1252, as the runtime reads them.\n"
         "The output replaces an existing file only when it is complete.\n"
         "\nExit status: 0 when written, 1 when the input cannot be read or the\n"
         "output cannot be written, 2 for a wrong command line.\n";
}

int Rewrite(const std::string& name, bool scrambled, const std::vector<std::string>& args) {
  std::string in, out;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& a = args[k];
    if (a == "-h" || a == "--help") {
      std::fputs(Help(name, scrambled).c_str(), stdout);
      return kExitOk;
    } else if (a == "-o" || a == "--output") {
      if (k + 1 >= args.size()) {
        std::fprintf(stderr, "ambrelet %s: %s needs a file name\n", name.c_str(), a.c_str());
        return kExitUsage;
      }
      out = args[++k];
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "ambrelet %s: unknown option '%s'\n\n%s", name.c_str(), a.c_str(),
                   Help(name, scrambled).c_str());
      return kExitUsage;
    } else if (in.empty()) {
      in = a;
    } else {
      std::fprintf(stderr, "ambrelet %s: too many arguments\n\n%s", name.c_str(),
                   Help(name, scrambled).c_str());
      return kExitUsage;
    }
  }
  if (in.empty() || out.empty()) {
    std::fprintf(stderr, "ambrelet %s: an input and -o <output file> are needed\n\n%s",
                 name.c_str(), Help(name, scrambled).c_str());
    return kExitUsage;
  }
  ProjectInput input;
  std::string problem;
  if (!FindProjectInput(in, input, problem)) {
    std::fprintf(stderr, "error: %s\n", problem.c_str());
    return kExitFailure;
  }
  std::error_code ec;
  if (std::filesystem::is_directory(out, ec)) {
    std::fprintf(stderr, "error: %s: is a folder; name the output file\n", out.c_str());
    return kExitFailure;
  }
  try {
    const Lines lines = ReadProjectLines(input.file);
    WriteProjectFile(out, lines, scrambled);
    std::printf("wrote %s (%s, %zu lines)\n", out.c_str(), scrambled ? "scrambled" : "plain",
                lines.size());
  } catch (const Error& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return kExitFailure;
  }
  return kExitOk;
}

const Register kScramble("scramble", "write a project file in scrambled form",
                         [](const std::vector<std::string>& args) {
                           return Rewrite("scramble", true, args);
                         });
const Register kUnscramble("unscramble", "write a project file in plain form",
                           [](const std::vector<std::string>& args) {
                             return Rewrite("unscramble", false, args);
                           });

}  // namespace
}  // namespace ambrelet::cli
