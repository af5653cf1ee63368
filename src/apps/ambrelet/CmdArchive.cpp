// ambrelet archive create|list|extract|verify: ZLB archives by hand.

#include <cstdio>
#include <string>
#include <vector>

#include "apps/ambrelet/Commands.h"
#include "apps/ambrelet/PackagingOptions.h"
#include "base/FileUtil.h"
#include "base/Text.h"
#include "packaging/Payload.h"
#include "packaging/TZLBArchive.h"

namespace ambrelet::cli {
namespace {

// Every action's Args carries this whole text, so a usage error in any action prints all actions.
constexpr const char* kUsage =
    "Usage:\n"
    "  ambrelet archive create [options] <archive> <file or folder>...\n"
    "      Folders become nested archives named <folder>.x.\n"
    "  ambrelet archive list <archive>\n"
    "  ambrelet archive extract [options] <archive> <folder>\n"
    "  ambrelet archive verify [--progress] <archive>\n"
    "      Exit status 0 only when the archive's CRC, its directory and every\n"
    "      member (size and CRC-32) check out.\n"
    "\n"
    "Options:\n"
    "  --level none|fastest|default|maximum   compression when creating (default)\n"
    "  --flat        extract every member into <folder> itself, ignoring paths\n"
    "  --nested      after extracting, unpack each .x member into a folder tree\n"
    "  --keep        never overwrite an existing file when extracting\n"
    "  --progress    show progress on stderr even when it is not a terminal\n"
    "  --no-progress never show progress\n"
    "  -h, --help    show this help\n"
    "\n"
    "Exit status: 0 when the action succeeded, 1 when it failed, 2 for a wrong\n"
    "command line.\n";

std::string Method(const TZLBFileEntry& e) {
  if (e.Stored) return "stored";
  static const char* names[] = {"none", "fastest", "default", "maximum"};
  // Only levels 0 to 3 index the table. Any other level read from the archive is shown as plain
  // "deflate" instead of reading past the four names.
  return e.Level <= 3 ? std::string("deflate/") + names[e.Level] : "deflate";
}

std::string Shown(const TZLBFileEntry& e) {
  std::string path = e.Path;
  while (!path.empty() && path.front() == '\\') path.erase(path.begin());
  if (!path.empty() && path.back() != '\\') path += '\\';
  // Names come from the archive: nothing in them may reach the terminal
  // as a control sequence or a line of its own.
  return PrintableText(path + e.FileName);
}

// What one action read from its command line.
struct Action {
  const Args& args;
  const std::vector<std::string>& names;  // its positional arguments
  TFileCompressionLevel level;
  bool progress, flat, nested, keep;
};

int Create(const Action& o) {
  TZLBArchive writer;
  writer.CompressionLevel = o.level;
  ProgressLine progress(o.progress);
  writer.OnProgress = progress.Handler();
  // Positional(2, ...) guarantees names[0] is the archive and that at least one input follows.
  std::vector<std::string> inputs(o.names.begin() + 1, o.names.end());
  TreeArchiveOptions tree;
  tree.OnWarning = [&](const std::string& warning) { o.args.Warn(warning); };
  CreateTreeArchive(writer, o.names[0], inputs, tree);
  progress.Finish();
  return kExitOk;
}

int List(const Action& o) {
  TZLBArchive a;
  a.OpenArchive(o.names[0]);
  std::printf("%10s %10s  %-16s %-8s  %s\n", "Size", "Packed", "Method", "CRC-32", "Name");
  // Totals are kept in unsigned long long, so adding many members' sizes does not wrap.
  unsigned long long size = 0;
  unsigned long long packed = 0;
  for (int i = 0; i < a.FileCount(); ++i) {
    TZLBFileEntry e;
    a.GetFileEntry(i, e);
    std::printf("%10u %10u  %-16s %08x  %s\n", e.Size, e.PackedSize, Method(e).c_str(), e.CRC, Shown(e).c_str());
    size += e.Size;
    packed += e.PackedSize;
  }
  std::printf("%10llu %10llu  %d member%s, directory %s\n", size, packed, a.FileCount(),
              a.FileCount() == 1 ? "" : "s", a.Trailer().DirectoryCompressed ? "compressed" : "plain");
  return kExitOk;
}

int Extract(const Action& o) {
  const std::string dest = o.names[1];
  TZLBArchive a;
  // --flat turns off paths, so every member lands directly in dest. Members are checked against
  // their CRC as they are extracted.
  a.ExtractWithPath = !o.flat;
  a.CheckCRC = true;
  ProgressLine progress(o.progress);
  a.OnProgress = progress.Handler();
  // --keep answers every replace question with false, so existing files stay untouched.
  if (o.keep) a.OnReplaceFile = [](const std::string&, bool& replace) { replace = false; };
  a.OpenArchive(o.names[0]);
  if (o.nested) {
    // The budget is derived from the archive file and bounds the nested unpacking.
    UnpackBudget budget = UnpackBudget::For(o.names[0]);
    ExtractArchiveNested(a, dest, budget);
  } else {
    a.ExtractArchive(dest);
  }
  a.CloseArchive();
  progress.Finish();
  return kExitOk;
}

int Verify(const Action& o) {
  TZLBArchive a;
  ProgressLine progress(o.progress);
  a.OnProgress = progress.Handler();
  a.OpenArchive(o.names[0]);
  // The OK line is reached only when TestArchive returns. Any exception goes to Run's handler and
  // ends with status 1.
  a.TestArchive();
  progress.Finish();
  std::printf("%s: OK, %d member%s\n", o.names[0].c_str(), a.FileCount(), a.FileCount() == 1 ? "" : "s");
  return kExitOk;
}

int Run(const std::vector<std::string>& argv) {
  if (argv.empty()) return Args("archive", kUsage).Usage("needs an action (create, list, extract or verify)");
  const std::string& verb = argv[0];
  // Help before any action is handled here, because there is not yet an Args for an action to
  // parse it.
  if (verb == "-h" || verb == "--help") {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  // Each action declares only the options it takes.
  Args args("archive", verb, kUsage);
  // Both options exist for every action but are declared only where the action takes them. The
  // others read their defaults.
  LevelOption level;
  ProgressOption progress;
  bool flat = false, nested = false, keep = false;
  int (*action)(const Action&) = nullptr;
  if (verb == "create") {
    action = Create;
    level.Declare(args);
    progress.Declare(args);
    // A maximum of -1 as size_t means there is no upper limit on inputs.
    args.Positional(2, static_cast<std::size_t>(-1), "an archive and at least one file or folder");
  } else if (verb == "list") {
    action = List;
    args.Positional(1, 1, "exactly one archive");
  } else if (verb == "extract") {
    action = Extract;
    args.Flag("flat", 0, &flat);
    args.Flag("nested", 0, &nested);
    args.Flag("keep", 0, &keep);
    progress.Declare(args);
    args.Positional(2, 2, "an archive and a destination folder");
  } else if (verb == "verify") {
    action = Verify;
    progress.Declare(args);
    args.Positional(1, 1, "exactly one archive");
  } else {
    return Args("archive", kUsage).Usage("unknown action '" + verb + "'");
  }
  // The action word is dropped before parsing. A status from Parse (0 after help, 2 for a wrong
  // command line) ends the command here.
  if (auto status = args.Parse(std::vector<std::string>(argv.begin() + 1, argv.end()))) return *status;
  // o.names refers to args.Rest(), so o is only valid while args lives, which is for the rest of
  // Run.
  const Action o{args, args.Rest(), level.Level(), progress.Enabled(), flat, nested, keep};
  try {
    return action(o);
  } catch (const std::exception& e) {
    // The archive name leads the message, as in "ambrelet archive: a.zlb: ...". Failures answer 1.
    return args.Fail(o.names[0] + ": " + e.what());
  }
}

// A namespace-scope object, so it is built before main runs. It hands the command name, its
// summary and Run to Register.
const Register kArchive("archive", "create, list, extract and verify ZLB archives", Run);

}  // namespace
}  // namespace ambrelet::cli
