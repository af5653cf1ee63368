// ambrelet archive create|list|extract|verify: ZLB archives by hand.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "apps/ambrelet/Commands.h"
#include "apps/ambrelet/PackagingOptions.h"
#include "base/FileUtil.h"
#include "packaging/Payload.h"
#include "packaging/TZLBArchive.h"

namespace ambrelet::cli {
namespace {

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
    "  --progress    show progress on stderr even when it is not a terminal\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "ambrelet archive: %s\n", message.c_str());
  return kExitFailure;
}

int Usage(const std::string& message) {
  if (!message.empty()) std::fprintf(stderr, "ambrelet archive: %s\n\n", message.c_str());
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

std::string Method(const TZLBFileEntry& e) {
  if (e.Stored) return "stored";
  static const char* names[] = {"none", "fastest", "default", "maximum"};
  return e.Level <= 3 ? std::string("deflate/") + names[e.Level] : "deflate";
}

std::string Shown(const TZLBFileEntry& e) {
  std::string path = e.Path;
  while (!path.empty() && path.front() == '\\') path.erase(path.begin());
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path + e.FileName;
}

int Create(const ParsedOptions& o) {
  if (o.positional.size() < 2) return Usage("create needs an archive and at least one file or folder");
  TZLBArchive writer;
  writer.CompressionLevel = o.level;
  ProgressLine progress(o.progress);
  writer.OnProgress = progress.Handler();
  std::vector<std::string> inputs(o.positional.begin() + 1, o.positional.end());
  TreeArchiveOptions tree;
  tree.OnWarning = [](const std::string& warning) { std::fprintf(stderr, "ambrelet archive: %s\n", warning.c_str()); };
  CreateTreeArchive(writer, o.positional[0], inputs, tree);
  progress.Finish();
  return kExitOk;
}

int List(const ParsedOptions& o) {
  if (o.positional.size() != 1) return Usage("list needs exactly one archive");
  TZLBArchive a;
  a.OpenArchive(o.positional[0]);
  std::printf("%10s %10s  %-16s %-8s  %s\n", "Size", "Packed", "Method", "CRC-32", "Name");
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

int Extract(const ParsedOptions& o) {
  if (o.positional.size() != 2) return Usage("extract needs an archive and a destination folder");
  const std::string dest = o.positional[1];
  TZLBArchive a;
  a.ExtractWithPath = !o.flat;
  a.CheckCRC = true;
  ProgressLine progress(o.progress);
  a.OnProgress = progress.Handler();
  if (o.keep) a.OnReplaceFile = [](const std::string&, bool& replace) { replace = false; };
  a.OpenArchive(o.positional[0]);
  if (o.nested) {
    UnpackBudget budget = UnpackBudget::For(o.positional[0]);
    ExtractArchiveNested(a, dest, budget);
  } else {
    a.ExtractArchive(dest);
  }
  a.CloseArchive();
  progress.Finish();
  return kExitOk;
}

int Verify(const ParsedOptions& o) {
  if (o.positional.size() != 1) return Usage("verify needs exactly one archive");
  TZLBArchive a;
  ProgressLine progress(o.progress);
  a.OnProgress = progress.Handler();
  a.OpenArchive(o.positional[0]);
  a.TestArchive();
  progress.Finish();
  std::printf("%s: OK, %d member%s\n", o.positional[0].c_str(), a.FileCount(), a.FileCount() == 1 ? "" : "s");
  return kExitOk;
}

// The options each action takes; the parser knows the union of them.
std::string ForeignOption(const std::string& verb, const std::vector<std::string>& args) {
  static const std::map<std::string, std::vector<std::string>> allowed = {
      {"create", {"--level", "--progress", "--no-progress"}},
      {"list", {}},
      {"extract", {"--flat", "--nested", "--keep", "--progress", "--no-progress"}},
      {"verify", {"--progress", "--no-progress"}},
  };
  const auto it = allowed.find(verb);
  if (it == allowed.end()) return {};
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--") break;
    if (args[i].size() < 2 || args[i][0] != '-') continue;
    const std::string name = args[i].substr(0, args[i].find('='));
    if (std::find(it->second.begin(), it->second.end(), name) == it->second.end()) return "'" + name + "'";
    if (name == "--level" && args[i].find('=') == std::string::npos) ++i;  // its value
  }
  return {};
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) return Usage("");
  if (args[0] == "--help" || args[0] == "-h") {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  ParsedOptions o;
  std::string error;
  if (!ParseOptions(std::vector<std::string>(args.begin() + 1, args.end()), o, error)) return Usage(error);
  if (o.help) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  const std::string& verb = args[0];
  if (const std::string foreign = ForeignOption(verb, args); !foreign.empty()) {
    return Usage("archive " + verb + " has no option " + foreign);
  }
  try {
    if (verb == "create") return Create(o);
    if (verb == "list") return List(o);
    if (verb == "extract") return Extract(o);
    if (verb == "verify") return Verify(o);
  } catch (const std::exception& e) {
    const std::string where = o.positional.empty() ? "" : o.positional[0] + ": ";
    return Fail(where + e.what());
  }
  return Usage("unknown action '" + verb + "'");
}

const Register kArchive("archive", "create, list, extract and verify ZLB archives", Run);

}  // namespace
}  // namespace ambrelet::cli
