// ambrelet installed: lists the installed Ambrelets from their uninstall
// entries, one per line: the title, a tab, the command that removes it.

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "apps/ambrelet/Args.h"
#include "apps/ambrelet/Commands.h"
#include "installer/InstallFolders.h"
#include "installer/TUninstaller.h"
#include "installer/UninstallTexts.h"
#include "platform/posix/IniSettingsStore.h"

namespace ambrelet::cli {
namespace {

std::string Help() {
  return "Usage: ambrelet installed [--forget TITLE]\n\n"
         "Lists the Ambrelets installed for this user, one per line: the title, a tab\n"
         "and the command that uninstalls it (add --yes to it to skip the question);\n"
         "\"(folder deleted)\" follows when that command is gone. The entries are read\n"
         "from $XDG_DATA_HOME/Ambrelets/uninstall.ini (default\n"
         "~/.local/share/Ambrelets/uninstall.ini; for root the system's,\n"
         "/usr/local/share/Ambrelets/uninstall.ini).\n"
         "\nOptions:\n"
         "  --forget TITLE  for an installation whose folder was deleted by hand: remove\n"
         "                  its menu and desktop entries and its uninstall entry\n"
         "  -h, --help      show this help\n"
         "\nExit status: 0 when listed or forgotten (also when none is installed), 1 when\n"
         "the entries cannot be read or something could not be removed, 2 for a wrong\n"
         "command line.\n";
}

// Either forgets one installation when --forget is given, or lists every uninstall entry with its
// title and uninstall command. Both read the same uninstall.ini through an IniSettingsStore.
int Installed(const std::vector<std::string>& argv) {
  Args args("installed", Help());
  std::string forget;
  args.Value("forget", 0, &forget);
  args.Positional(0, 0, "");
  if (auto status = args.Parse(argv)) return *status;
  const std::string path = UninstallIniPath();
  IniSettingsStore entries(path);
  // Given tests whether --forget appeared on the command line, so a title that is empty is still
  // looked up.
  if (args.Given("forget")) {
    const auto command = entries.Read(forget, "UninstallString");
    if (!command) return args.Fail("\"" + forget + "\" is not installed (no entry in " + path + ")");
    // The installation folder is the UninstallString with its last component cut off. For example,
    // "/a/App/uninstall" gives "/a/App". If the string has no '/', rfind returns npos and the
    // whole string is kept.
    const std::string folder = command->substr(0, command->rfind('/'));
    try {
      const UninstallReport report =
          ForgetInstallation(
          forget, {folder, ApplicationsFolder(), DesktopFolder(), MenuMergeFolder(), DirectoryEntriesFolder()}, entries);
      std::fputs(FormatReport(report, "English", forget).c_str(), stdout);
      // Exits 1 when the report says some of the entries, menu items or files could not be
      // removed. The report is printed either way.
      return report.Complete() ? kExitOk : kExitFailure;
    } catch (const std::exception& e) {
      return args.Fail(e.what());
    }
  }
  const std::vector<std::string> sections = entries.Sections();
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  // Separates an unreadable file from an absent one. No sections in a file that exists and is not
  // empty is a failure, while a missing or empty file means nothing is installed and exits 0.
  if (sections.empty() && exists && st.st_size > 0) {
    return args.Fail(path + ": cannot be read as uninstall entries");
  }
  if (sections.empty()) {
    std::fprintf(stderr, "No Ambrelet is installed (no entries in %s).\n", path.c_str());
    return kExitOk;
  }
  for (const std::string& section : sections) {
    // When an entry has no DisplayName, its section name is shown as the title.
    const std::string title = entries.Read(section, "DisplayName").value_or(section);
    const std::string command = entries.Read(section, "UninstallString").value_or("");
    struct stat program {};
    // Counts as deleted only when lstat fails with ENOENT, so errors such as a permission failure
    // do not mark the entry. errno is read only after lstat has failed, and lstat means a dangling
    // symlink still counts as present.
    const bool gone = !command.empty() && ::lstat(command.c_str(), &program) != 0 && errno == ENOENT;
    std::printf("%s\t%s%s\n", title.c_str(), command.c_str(), gone ? "\t(folder deleted)" : "");
  }
  return kExitOk;
}

const Register kInstalled("installed", "list the installed Ambrelets and how to remove them", Installed);

}  // namespace
}  // namespace ambrelet::cli
