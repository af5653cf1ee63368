// ambrelet check: loads a project as the runtime would, on an inert
// platform, and reports what it describes and what looks wrong.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "apps/ambrelet/Args.h"
#include "apps/ambrelet/Commands.h"
#include "apps/ambrelet/ProjectInput.h"
#include "platform/none/NonePlatform.h"
#include "base/Errors.h"
#include "installer/SetupCheck.h"
#include "project/ProjectCheck.h"
#include "project/ProjectFile.h"
#include "base/Text.h"
#include "base/Windows1252.h"
#include "runtime/ProgramCheck.h"
#include "runtime/StateCheck.h"
#include "runtime/TQXBuilder.h"

namespace ambrelet::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCheckHelp =
    "Usage: ambrelet check [options] <project folder | project file | Setup.ini>\n"
    "\n"
    "Loads the project file (plain or scrambled) the way the runtime does,\n"
    "without showing anything, and prints a summary: the objects by kind and\n"
    "name, the states, the global variables, and the scans and action lists\n"
    "of each object. Then it lists warnings, each with file and line: keys\n"
    "that no kind knows, names used twice, a NormalState or PoppedState that\n"
    "names no state, state blocks for objects that do not exist, pictures\n"
    "that are not found below the project folder, values in states that\n"
    "fail when the state is applied (every state's blocks are applied in\n"
    "check mode), blocks in states that are not closed, buttons and panels\n"
    "that no state places, and lines that look like UTF-8 text in a file that\n"
    "is read as Windows-1252.\n"
    "\n"
    "A file named Setup.ini is read as the installer reads its setup\n"
    "description; the warnings name Addfile entries, the licence and the\n"
    "wizard's pictures that are not found beside it, a language without\n"
    "texts, and a TargetFile that is not installed.\n"
    "\n"
    "Options:\n"
    "  -q, --quiet            print only the warnings and errors\n"
    "  --strict               warnings fail the check (exit status 1)\n"
    "  --format text|json     json: one object on stdout for editors\n"
    "  -h, --help             show this help\n"
    "\n"
    "Exit status: 0 when the project loads (and, with --strict, has no\n"
    "warnings), 1 when loading fails (the error names file and line) or\n"
    "--strict finds warnings, 2 for a wrong command line.\n";

// A project file whose name is not Config.WEX is loaded through a private
// folder that links it under that name, since the host always reads
// <folder>/Config.WEX.
class LoadFolder {
 public:
  // Uses the file's own folder when the file is already named Config.WEX. Otherwise it makes a new
  // folder under the system temporary directory and puts a symlink named Config.WEX there that
  // points at the file. In that case Folder() ends with '/'.
  explicit LoadFolder(const ProjectInput& input) {
    if (fs::path(input.file).filename() == "Config.WEX") {
      folder_ = input.folder;
      return;
    }
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs the writable buffer of a
    // std::string rather than a literal. It fails with a null result, and that throws before temp_
    // is set, so the destructor then removes nothing.
    std::string pattern = (fs::temp_directory_path() / "ambrelet-check-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw Error("cannot create a temporary folder");
    temp_ = pattern;
    // The target is made absolute because a relative symlink target would be resolved against the
    // temporary folder, not against the current directory.
    fs::create_symlink(fs::absolute(input.file), temp_ / "Config.WEX");
    folder_ = temp_.string() + "/";
  }
  // Only a folder this object created is removed. The error_code overload keeps the destructor
  // from throwing. remove_all deletes the symlink itself and does not follow it, so the user's
  // file stays.
  ~LoadFolder() {
    if (!temp_.empty()) {
      std::error_code ec;
      fs::remove_all(temp_, ec);
    }
  }
  // Copying is disabled so that exactly one object owns, and later deletes, the temporary folder.
  LoadFolder(const LoadFolder&) = delete;
  LoadFolder& operator=(const LoadFolder&) = delete;
  const std::string& Folder() const { return folder_; }

 private:
  fs::path temp_;
  std::string folder_;
};

// The text goes between quotes as it is, with no escaping, since this is used only for the
// human-readable summary.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Prints the human-readable summary: the file and whether its header is scrambled, then each
// object with its scans and action lists, the states with their block names, the globals, and a
// count of the listed pictures.
void PrintSummary(const ProjectInput& input, const Lines& lines, const ProjectCheckResult& r) {
  std::printf("Project %s (%s, %zu lines)\n", input.file.c_str(),
              IsScrambledHeader(lines) ? "scrambled" : "plain", lines.size());

  std::printf("\nObjects (%zu):\n", r.objects.size());
  for (const auto& o : r.objects) {
    std::string name = o.name.empty() ? "(no name)" : Quoted(o.name);
    std::string detail;
    // The detail is printed as a command for buttons and as a style for every other kind.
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
    // Joins the block names with ", ". For example, the blocks A, B and C give "A, B, C".
    for (const auto& b : s.blocks) blocks += (blocks.empty() ? "" : ", ") + b;
    std::printf("  %-24s line %-5d %s\n", Quoted(s.name).c_str(), s.line,
                blocks.empty() ? "(no blocks)" : blocks.c_str());
  }

  std::printf("\nGlobal variables (%zu):\n", r.globals.size());
  for (const auto& g : r.globals) std::printf("  %-24s line %d\n", g.name.c_str(), g.line);
  std::printf("\nPictures listed: %zu\n", r.pictures.size());
}

// Checks a Setup.ini. CheckSetupDescription fills d and returns the warnings, while an Error means
// the description could not be read and gives exit 1. Warnings are printed even with --quiet, and
// --strict turns any of them into exit 1.
int CheckSetup(const std::string& file, bool quiet, bool strict) {
  SetupDescription d;
  std::vector<SetupWarning> warnings;
  try {
    warnings = CheckSetupDescription(file, d);
  } catch (const Error& e) {
    std::fprintf(stderr, "ambrelet check: %s\n", e.what());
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
  if (strict && !warnings.empty()) {
    std::fprintf(stderr, "ambrelet check: %s: %zu warning%s\n", file.c_str(), warnings.size(),
                 warnings.size() == 1 ? "" : "s");
    return kExitFailure;
  }
  return kExitOk;
}

// A line that, turned back into its file bytes, is valid UTF-8 with
// characters beyond ASCII was most likely saved by an editor set to UTF-8:
// the runtime reads it as Windows-1252 and shows "Ã©" for "é".
bool StartsWithUtf8Mark(const std::string& file) {
  // Reads the first three bytes in binary mode. The gcount test makes a file shorter than three
  // bytes count as having no mark.
  std::ifstream in(file, std::ios::binary);
  char head[3] = {};
  in.read(head, sizeof head);
  return in.gcount() == 3 && HasUtf8Mark(std::string_view(head, 3));
}

// Each line is turned back into Windows-1252 bytes, and a line that cannot be encoded is skipped.
// The bytes are then decoded as UTF-8. For example, "Ã©" encodes back to C3 A9, which decodes as
// one two-byte character, so the line is reported. A line of plain ASCII never sets multibyte, so
// it is never reported.
void FindUtf8Text(const Lines& lines, std::vector<CheckDiagnostic>& out) {
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string bytes;
    std::size_t bad = 0;
    if (!TryEncodeWindows1252(lines[n], bytes, bad)) continue;
    bool multibyte = false, valid = true;
    // The loop has no increment of its own and depends on NextUtf8 to move i forward. It stops at
    // the first invalid sequence.
    for (std::size_t i = 0; i < bytes.size() && valid;) {
      const bool wide = static_cast<unsigned char>(bytes[i]) >= 0x80;
      char32_t c = 0;
      valid = NextUtf8(bytes, i, c);
      multibyte = multibyte || (valid && wide);
    }
    if (multibyte && valid) {
      // Lines are counted from 1 in messages. If the line has no '=', find returns npos and npos +
      // 1 wraps to 0, so the whole line is quoted.
      out.push_back({static_cast<int>(n) + 1,
                     "this line looks like UTF-8 text, but project files are read as Windows-1252 (it shows as \"" +
                         lines[n].substr(lines[n].find('=') + 1) +
                         "\"); save the file in Windows-1252",
                     "utf8-text", 1});
    }
  }
}

std::string Json(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Writes everything as one JSON object on one line. "error" is null when the project loads and
// otherwise carries its line and message. Objects and states are listed by name and line only,
// without the scans, lists or blocks the text summary shows.
void PrintJson(const ProjectInput& input, const ProjectCheckResult& r, const std::vector<CheckDiagnostic>& warnings,
               const std::string& error, int error_line) {
  std::printf("{\"file\":%s,\"loads\":%s,", Json(input.file).c_str(), error.empty() ? "true" : "false");
  if (error.empty()) std::printf("\"error\":null,");
  else std::printf("\"error\":{\"line\":%d,\"message\":%s},", error_line, Json(error).c_str());
  std::printf("\"warnings\":[");
  for (std::size_t i = 0; i < warnings.size(); ++i) {
    // Each element after the first is preceded by a comma, so the arrays stay valid JSON.
    std::printf("%s{\"line\":%d,\"column\":%d,\"code\":%s,\"severity\":\"warning\",\"message\":%s}", i ? "," : "",
                warnings[i].line, warnings[i].column, Json(warnings[i].code).c_str(), Json(warnings[i].message).c_str());
  }
  std::printf("],\"objects\":[");
  for (std::size_t i = 0; i < r.objects.size(); ++i) {
    std::printf("%s{\"kind\":%s,\"name\":%s,\"line\":%d}", i ? "," : "", Json(r.objects[i].kind).c_str(),
                Json(r.objects[i].name).c_str(), r.objects[i].line);
  }
  std::printf("],\"states\":[");
  for (std::size_t i = 0; i < r.states.size(); ++i) {
    std::printf("%s{\"name\":%s,\"line\":%d}", i ? "," : "", Json(r.states[i].name).c_str(), r.states[i].line);
  }
  std::printf("]}\n");
}

// Runs the static checks on the lines, then loads the project on the inert platform and applies
// every state in check mode. It then adds the program, UTF-8 and byte-order-mark warnings, sorts
// them by line, and prints either text or JSON.
int RunCheck(const std::vector<std::string>& argv) {
  Args args("check", kCheckHelp);
  bool quiet = false, strict = false;
  std::string format = "text";
  args.Flag("quiet", 'q', &quiet);
  args.Flag("strict", 0, &strict);
  args.Choice("format", 0, &format, {"text", "json"});
  args.Positional(1, 1, "one project folder or file");
  if (auto status = args.Parse(argv)) return *status;
  const bool json = format == "json";

  const std::string& path = args.Rest()[0];
  // The path goes to the setup check only when its name matches Setup.ini under SameText and it is
  // a regular file. Anything else is treated as a project.
  if (SameText(fs::path(path).filename().string(), "Setup.ini") && fs::is_regular_file(path)) {
    // Returned through Usage, which is the wrong-command-line case that the help gives as exit 2.
    if (json) return args.Usage("--format json is for project files, not Setup.ini");
    return CheckSetup(path, quiet, strict);
  }

  ProjectInput input;
  std::string problem;
  // FindProjectInput turns a folder or a file into input.file and input.folder, or explains in
  // problem why it cannot.
  if (!FindProjectInput(path, input, problem)) return args.Fail(problem);

  Lines lines;
  try {
    lines = ReadProjectLines(input.file);
  } catch (const Error& e) {
    return args.Fail(e.what());
  }
  // The static checks work on the lines alone, so they run even when loading fails later. The
  // warnings are copied so the later steps can add to them.
  const ProjectCheckResult result = CheckProjectLines(lines, input.folder);
  std::vector<CheckDiagnostic> warnings = result.warnings;

  std::string load_error;
  int load_line = 0;
  try {
    // The LoadFolder is created inside the try, so its temporary folder is gone before either
    // catch runs, whether the load succeeds or fails.
    LoadFolder folder(input);
    none::NonePlatform platform;
    HostOptions options;
    options.program_path = "ambrelet-check";
    options.base_folder = folder.Folder();
    // Not a first host: the check needs neither the process-wide picture
    // cache nor the user agent, and leaves both alone.
    options.first_host = false;
    TQXBuilder host(platform, options);
    ApplyStatesInCheckMode(host, lines, result, warnings);
  } catch (const ProjectError& e) {
    // Name the file the user gave, not the private link.
    load_error = ProjectError(input.file, e.Line(), e.Reason()).what();
    load_line = e.Line();
  } catch (const std::exception& e) {
    // Other exceptions carry no line, so load_line stays 0 in the JSON error.
    load_error = input.file + ": " + e.what();
  }
  // These checks run whether or not loading succeeded, so warnings are still reported beside a
  // load error.
  CheckProgram(lines, result, input.folder, warnings);
  FindUtf8Text(lines, warnings);
  if (StartsWithUtf8Mark(input.file)) {
    warnings.push_back({1, "the file starts with a UTF-8 byte-order mark: Ambrelet reads it as UTF-8, but project "
                           "files are Windows-1252 text; save it as Windows-1252 (ANSI) without the mark",
                         "utf8-mark", 1});
  }
  // stable_sort keeps warnings on the same line in the order they were found.
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const CheckDiagnostic& a, const CheckDiagnostic& b) { return a.line < b.line; });

  const bool failed = !load_error.empty() || (strict && !warnings.empty());
  if (json) {
    PrintJson(input, result, warnings, load_error, load_line);
    // With JSON nothing else is printed, but the exit status follows the same rules as the text
    // output.
    return failed ? kExitFailure : kExitOk;
  }
  // A project that failed to load gets no summary, but its warnings are still printed before the
  // error.
  if (!quiet && load_error.empty()) {
    PrintSummary(input, lines, result);
    std::printf("\n");
  }
  for (const auto& w : warnings) {
    std::printf("%s:%d: warning: %s\n", input.file.c_str(), w.line, w.message.c_str());
  }
  if (!load_error.empty()) return args.Fail(load_error);
  if (!quiet) {
    std::printf("%s loads: %zu warning%s\n", input.file.c_str(), warnings.size(), warnings.size() == 1 ? "" : "s");
  }
  if (strict && !warnings.empty()) {
    return args.Fail(std::to_string(warnings.size()) + " warning" + (warnings.size() == 1 ? "" : "s") +
                     " (--strict makes warnings fail)");
  }
  return kExitOk;
}

const Register kCheck("check", "check a project file and report problems with line numbers",
                      RunCheck);

}  // namespace
}  // namespace ambrelet::cli
