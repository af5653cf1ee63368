// Setup: the installer of one Ambrelet. Unpacks the application it
// carries into a private working folder, walks the user through the
// wizard, installs, and removes the working folder when it ends (also on
// cancel and on SIGTERM).

#include <gtk/gtk.h>

#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <future>
#include <memory>
#include <string>

#include "apps/Setup/SetupDialogs.h"
#include "apps/Setup/TSetupForm.h"
#include "installer/SetupPayload.h"
#include "packaging/Payload.h"
#include "base/Errors.h"
#include "packaging/Startup.h"
#include "platform/gtk/GtkDisplayLoss.h"
#include "platform/gtk/GtkSession.h"
#include "skin/KMediaList.h"

namespace {

using namespace ambrelet;

constexpr int kCleanupSignals[] = {SIGTERM, SIGINT, SIGHUP};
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

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::printf(
          "Usage: %s\n\nInstalls the application this installer carries. Run it without arguments and\n"
          "follow the wizard.\n",
          argv[0]);
      return 0;
    }
    std::fprintf(stderr, "%s: unknown argument '%s' (see --help)\n", argv[0], argv[i]);
    return 2;
  }
  const std::string exe = OwnExecutablePath(argc > 0 ? argv[0] : "Setup");
  InstallCleanupHandlers();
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
    }
    stop_unpacking();
    form.reset();
  }
  ExitCleanup();
  return status;
}
