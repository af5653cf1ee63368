// ambrelet reference: the authors' reference of every kind, key and
// command, made from the tables the runtime reads.

#include <cstdio>
#include <string>
#include <vector>

#include "apps/ambrelet/Args.h"
#include "apps/ambrelet/Commands.h"
#include "base/AtomicFile.h"
#include "runtime/AuthorReference.h"

namespace ambrelet::cli {
namespace {

// Help text handed to Args for the reference command.
constexpr const char* kUsage =
    "Usage: ambrelet reference [-o <file>]\n"
    "\n"
    "Prints the reference of every kind of block, every key (type, default,\n"
    "meaning) and every built-in command per target, in Markdown, as in\n"
    "docs/authoring/reference.md. With -o it is written to that file (whole\n"
    "or not at all).\n"
    "\n"
    "Options:\n"
    "  -o, --output <file>   the file to write instead of standard output\n"
    "  -h, --help            show this help\n";

// Builds the whole Markdown text before choosing where it goes. Without -o it is written to stdout
// as raw bytes; with -o it is written by WriteFileAtomically.
int Run(const std::vector<std::string>& argv) {
  Args args("reference", kUsage);
  std::string output;
  args.Value("output", 'o', &output);
  // No positional argument is accepted.
  args.Positional(0, 0, "");
  if (auto status = args.Parse(argv)) return *status;
  const std::string text = AuthorReferenceMarkdown();
  if (output.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kExitOk;
  }
  try {
    // An exception from the write is reported with the output path as prefix.
    WriteFileAtomically(output, text);
  } catch (const std::exception& e) {
    return args.Fail(output + ": " + e.what());
  }
  return kExitOk;
}

// Registers the command as "reference".
const Register kReference("reference", "print the reference of every kind, key and command", Run);

}  // namespace
}  // namespace ambrelet::cli
