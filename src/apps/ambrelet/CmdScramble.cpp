// ambrelet scramble / unscramble: rewrite a project file in the other form.
// The output is written to a temporary file beside it and renamed, so it is
// either complete or untouched.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/ambrelet/Args.h"
#include "apps/ambrelet/Commands.h"
#include "apps/ambrelet/ProjectInput.h"
#include "base/Errors.h"
#include "project/ProjectFile.h"

namespace ambrelet::cli {
namespace {

// One help text serves both commands: name fills the usage line and scrambled chooses the
// paragraph about the output's form.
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
         "\nOptions:\n"
         "  -o, --output <file>   the file to write (required)\n"
         "  -h, --help            show this help\n"
         "\nExit status: 0 when written, 1 when the input cannot be read or the\n"
         "output cannot be written, 2 for a wrong command line.\n";
}

// Shared body of scramble and unscramble: name is used in messages, and scrambled selects the form
// WriteProjectFile writes.
int Rewrite(const std::string& name, bool scrambled, const std::vector<std::string>& argv) {
  Args args(name, Help(name, scrambled));
  std::string out;
  args.Value("output", 'o', &out);
  args.Positional(1, 1, "one input");
  if (auto status = args.Parse(argv)) return *status;
  // With no -o there is no output file, so the usage is shown.
  if (out.empty()) return args.Usage("an input and -o <output file> are needed");
  ProjectInput input;
  std::string problem;
  // The input may be a project folder or a project file; either way FindProjectInput gives the
  // file to read in input.file.
  if (!FindProjectInput(args.Rest()[0], input, problem)) return args.Fail(problem);
  std::error_code ec;
  // The error_code overload keeps an unreadable path from throwing here; only an existing folder
  // is refused.
  if (std::filesystem::is_directory(out, ec)) return args.Fail(out + ": is a folder; name the output file");
  try {
    // ReadProjectLines accepts either form, so a plain file can be scrambled, a scrambled one
    // unscrambled, or one rewritten in the form it already has.
    const Lines lines = ReadProjectLines(input.file);
    WriteProjectFile(out, lines, scrambled);
    // Reports the output file, its form and its number of lines on stdout.
    std::printf("wrote %s (%s, %zu lines)\n", out.c_str(), scrambled ? "scrambled" : "plain",
                lines.size());
  } catch (const Error& e) {
    // An Error from reading or writing becomes a failure with its message.
    return args.Fail(e.what());
  }
  return kExitOk;
}

// Registers scramble, which calls Rewrite with scrambled set to true.
const Register kScramble("scramble", "write a project file in scrambled form",
                         [](const std::vector<std::string>& args) {
                           return Rewrite("scramble", true, args);
                         });
// Registers unscramble, which calls Rewrite with scrambled set to false.
const Register kUnscramble("unscramble", "write a project file in plain form",
                           [](const std::vector<std::string>& args) {
                             return Rewrite("unscramble", false, args);
                           });

}  // namespace
}  // namespace ambrelet::cli
