// ambrelet installed: lists the installed Ambrelets from their uninstall
// entries, one per line: the title, a tab, the command that removes it.

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "apps/ambrelet/Args.h"
#include "apps/ambrelet/Commands.h"
#include "installer/InstallFolders.h"
#include "platform/posix/IniSettingsStore.h"

namespace ambrelet::cli {
namespace {

std::string Help() {
  return "Usage: ambrelet installed\n\n"
         "Lists the Ambrelets installed for this user, one per line: the title, a tab\n"
         "and the command that uninstalls it (add --yes to it to skip the question).\n"
         "The entries are read from $XDG_DATA_HOME/Ambrelets/uninstall.ini\n"
         "(default ~/.local/share/Ambrelets/uninstall.ini).\n"
         "\nOptions:\n  -h, --help   show this help\n"
         "\nExit status: 0 when listed (also when none is installed), 1 when the\n"
         "entries cannot be read, 2 for a wrong command line.\n";
}

int Installed(const std::vector<std::string>& argv) {
  Args args("installed", Help());
  args.Positional(0, 0, "");
  if (auto status = args.Parse(argv)) return *status;
  const std::string path = UninstallIniPath();
  IniSettingsStore entries(path);
  const std::vector<std::string> sections = entries.Sections();
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (sections.empty() && exists && st.st_size > 0) {
    return args.Fail(path + ": cannot be read as uninstall entries");
  }
  if (sections.empty()) {
    std::fprintf(stderr, "No Ambrelet is installed (no entries in %s).\n", path.c_str());
    return kExitOk;
  }
  for (const std::string& section : sections) {
    const std::string title = entries.Read(section, "DisplayName").value_or(section);
    const std::string command = entries.Read(section, "UninstallString").value_or("");
    std::printf("%s\t%s\n", title.c_str(), command.c_str());
  }
  return kExitOk;
}

const Register kInstalled("installed", "list the installed Ambrelets and how to remove them", Installed);

}  // namespace
}  // namespace ambrelet::cli
