// Setup: the installer of one Ambrelet. Unpacks the application it
// carries into a private working folder, walks the user through the
// wizard, installs, and removes the working folder when it ends (also on
// cancel and on SIGTERM).

#include <gtk/gtk.h>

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
#include "skin/KMediaList.h"

int main(int argc, char** argv) {
  using namespace ambrelet;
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
  // the other, and the wizard shows sooner.
  std::string work_folder;
  std::future<void> unpacked;
  try {
    CreateTempFolder();
    work_folder = TempFolder() + "/";
    unpacked = std::async(std::launch::async, [exe, work_folder] { UnpackSetupPayload(exe, work_folder); });
  } catch (const std::exception& e) {
    unpacked = std::async(std::launch::deferred, [message = std::string(e.what())] { throw Error(message); });
  }
  g_setenv("GDK_BACKEND", "x11", FALSE);
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "Setup: cannot open the display\n");
    if (unpacked.valid()) unpacked.wait();
    ExitCleanup();
    return 1;
  }
  // A display that goes away ends the program through the toolkit; the
  // unpacked application must not stay behind in the temporary folder.
  gtk::RunOnDisplayLoss([] { ExitCleanup(); });
  int status = 0;
  {
    std::unique_ptr<setup::TSetupForm> form;
    try {
      form = std::make_unique<setup::TSetupForm>(work_folder, unpacked);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Setup: %s\n", e.what());
      setup::ShowMessageBox(nullptr, "Setup", e.what());
      status = 1;
    }
    if (form) {
      form->Start();
      if (!form->Closed()) gtk_main();
    }
    form.reset();
    if (unpacked.valid()) unpacked.wait();
  }
  ExitCleanup();
  return status;
}
