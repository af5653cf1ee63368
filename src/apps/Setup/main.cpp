// Setup: the installer of one Ambrelet. Unpacks the application it
// carries into a private working folder, walks the user through the
// wizard, installs, and removes the working folder when it ends (also on
// cancel and on SIGTERM).

#include <gtk/gtk.h>

#include <limits.h>
#include <pthread.h>
#include <unistd.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "apps/Setup/SetupDialogs.h"
#include "apps/Setup/TSetupForm.h"
#include "installer/InstallFolders.h"
#include "installer/Installation.h"
#include "installer/SetupPayload.h"
#include "platform/posix/IniSettingsStore.h"
#include "platform/posix/PosixShell.h"
#include "packaging/Payload.h"
#include "base/Errors.h"
#include "packaging/Startup.h"
#include "platform/gtk/GtkDisplayLoss.h"
#include "platform/gtk/GtkSession.h"
#include "skin/KMediaList.h"

namespace {

using namespace ambrelet;

std::unique_ptr<SetupPayloadUnpacker> g_unpacker;
std::atomic<bool> g_unpacking{false};

// Stops the unpacking and waits for it (at most three seconds) before the
// clean-up handler removes the working folder; otherwise the thread could
// write into the folder behind the removal.
void StopUnpackingForSignal() {
  const int saved = errno;
  if (g_unpacker) g_unpacker->Stop();
  const timespec step{0, 10 * 1000 * 1000};
  for (int i = 0; i < 300 && g_unpacking; ++i) nanosleep(&step, nullptr);
  errno = saved;
}

struct Unattended {
  bool on = false;
  std::optional<std::string> target, group;
};

// Setup --unattended: no window; the same installation and log as the
// wizard with its defaults (the desktop entry as offered ticked; the
// readme and the program are not opened). Messages on standard error.
int InstallUnattended(const std::string& exe, const Unattended& u) {
  try {
    CreateTempFolder();
    const std::string work = TempFolder() + "/";
    UnpackSetupPayload(exe, work);
    const SetupDescription d = LoadSetupDescription(work + "Setup.ini", work);
    PosixShell shell;
    IniSettingsStore registry(UninstallIniPath());
    InstallEnvironment env{shell,          registry,          ApplicationsFolder(),    DesktopFolder(),
                           nullptr,        MenuMergeFolder(), DirectoryEntriesFolder()};
    std::string target = u.target.value_or(DefaultDestination(d, shell));
    // A relative folder is taken from where Setup was started.
    if (!target.empty() && target[0] != '/') {
      char cwd[PATH_MAX];
      if (::getcwd(cwd, sizeof cwd) != nullptr) target = std::string(cwd) + "/" + target;
    }
    const InstallChoices c{target, u.group.value_or(d.Folder)};
    TSetupLogBook log;
    InstallFiles(d, work, c, env, log, nullptr);
    FinishSetup(d, c, FinishChoices{d.DesktopIcon, false, false}, env, log);
    std::printf("\"%s\" was installed in %s.\n", d.AmbreletTitle.c_str(), log.LogFile.substr(0, log.LogFile.rfind('/')).c_str());
    ExitCleanup();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Setup: %s\n", e.what());
    ExitCleanup();
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Unattended unattended;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::printf(
          "Usage: %s [--unattended [--target FOLDER] [--group NAME]]\n\n"
          "Installs the application this installer carries. Run it without arguments and\n"
          "follow the wizard.\n\n"
          "  --unattended     install without a window, with the installer's defaults\n"
          "  --target FOLDER  with --unattended: the folder to install into\n"
          "  --group NAME     with --unattended: the program group (\"\" for none)\n\n"
          "Exit status: 0 installed, 1 cancelled or failed, 2 wrong command line.\n",
          argv[0]);
      return 0;
    }
    if (a == "--unattended") {
      unattended.on = true;
      continue;
    }
    auto value = [&](const std::string& name) -> std::optional<std::string> {
      if (a.rfind(name + "=", 0) == 0) return a.substr(name.size() + 1);
      if (a == name && i + 1 < argc) return std::string(argv[++i]);
      return std::nullopt;
    };
    if (a == "--target" || a.rfind("--target=", 0) == 0) {
      if (!(unattended.target = value("--target"))) {
        std::fprintf(stderr, "%s: --target needs a folder\n", argv[0]);
        return 2;
      }
      continue;
    }
    if (a == "--group" || a.rfind("--group=", 0) == 0) {
      if (!(unattended.group = value("--group"))) {
        std::fprintf(stderr, "%s: --group needs a name\n", argv[0]);
        return 2;
      }
      continue;
    }
    std::fprintf(stderr, "%s: unknown argument '%s' (see --help)\n", argv[0], argv[i]);
    return 2;
  }
  if ((unattended.target || unattended.group) && !unattended.on) {
    std::fprintf(stderr, "%s: --target and --group go with --unattended (see --help)\n", argv[0]);
    return 2;
  }
  const std::string exe = OwnExecutablePath(argc > 0 ? argv[0] : "Setup");
  InstallCleanupHandlers();
  if (unattended.on) return InstallUnattended(exe, unattended);
  SetSharedObjectsRelease([] { Media().Clear(); });
  // The payload is unpacked while the toolkit starts: neither waits for
  // the other. The wizard waits only for its own files; the programs and
  // the project's folders follow while it shows (installing waits for
  // them).
  std::string work_folder;
  std::future<void> wizard_files;
  std::shared_future<void> unpacked;
  try {
    CreateTempFolder();
    work_folder = TempFolder() + "/";
    g_unpacker = std::make_unique<SetupPayloadUnpacker>(exe, work_folder);
    auto first = std::make_shared<std::promise<void>>();
    wizard_files = first->get_future();
    g_unpacking = true;
    // The thread never runs the signal handler, which waits for it.
    sigset_t all, old;
    sigemptyset(&all);
    for (int sig : kCleanupSignals) sigaddset(&all, sig);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    unpacked = std::async(std::launch::async, [first] {
                 struct Done {
                   ~Done() { g_unpacking = false; }
                 } done;
                 try {
                   g_unpacker->UnpackWizardFiles();
                 } catch (...) {
                   first->set_exception(std::current_exception());
                   throw;
                 }
                 first->set_value();
                 g_unpacker->UnpackRest();
               }).share();
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    SetBeforeSignalCleanup(StopUnpackingForSignal);
  } catch (const std::exception& e) {
    wizard_files = std::async(std::launch::deferred, [message = std::string(e.what())] { throw Error(message); });
  }
  // Before the working folder goes: the unpacking must not write on.
  const auto stop_unpacking = [&unpacked] {
    if (g_unpacker) g_unpacker->Stop();
    if (unpacked.valid()) unpacked.wait();
  };
  if (std::string no_display; !gtk::OpenX11Display(&argc, &argv, no_display)) {
    std::fprintf(stderr, "Setup: %s\n", no_display.c_str());
    stop_unpacking();
    ExitCleanup();
    return 1;
  }
  // A display that goes away ends the program through the toolkit; the
  // unpacked application must not stay behind in the temporary folder.
  gtk::RunOnDisplayLoss([stop_unpacking] {
    stop_unpacking();
    ExitCleanup();
  });
  int status = 0;
  {
    std::unique_ptr<setup::TSetupForm> form;
    try {
      form = std::make_unique<setup::TSetupForm>(work_folder, wizard_files, [unpacked] {
        if (!unpacked.valid()) return;
        // The window stays drawn meanwhile.
        while (unpacked.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
          while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        }
        unpacked.get();
      });
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Setup: %s\n", e.what());
      setup::ShowMessageBox(nullptr, "Setup", e.what());
      status = 1;
    }
    if (form) {
      form->Start();
      if (!form->Closed()) gtk_main();
      // Cancelled or failed: not an installation.
      if (!form->Finished()) status = 1;
    }
    stop_unpacking();
    form.reset();
  }
  ExitCleanup();
  return status;
}
