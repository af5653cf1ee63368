// Builder: the runtime. Finds its project (beside the program, or in the
// payload appended to it), builds the first host window and runs until the
// first host window closes.

#include <gtk/gtk.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "packaging/Startup.h"
#include "platform/gtk/GtkDisplayLoss.h"
#include "platform/gtk/GtkPlatform.h"
#include "runtime/TQXBuilder.h"
#include "skin/KMediaList.h"

namespace {

// Creation errors end the program: on stderr always, and in a message box
// when there is a display to show one on.
int Fail(const std::string& program, const std::string& message, bool have_display) {
  std::fprintf(stderr, "%s: %s\n", program.c_str(), message.c_str());
  if (have_display) {
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), program.c_str());
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ambrelet;
  // Shaped windows, placement and pointer queries need X11.
  g_setenv("GDK_BACKEND", "x11", FALSE);
  const bool have_display = gtk_init_check(&argc, &argv);
  const std::string program_path = OwnExecutablePath(argc > 0 ? argv[0] : "Builder");
  std::string program_name = program_path.substr(program_path.find_last_of('/') + 1);
  if (!have_display) return Fail(program_name, "cannot open the display", false);

  InstallCleanupHandlers();
  SetSharedObjectsRelease([] { Media().Clear(); });
  // The windows are gone with the display; the unpacked project must go too.
  gtk::RunOnDisplayLoss([] { ExitCleanup(); });
  int status = 0;
  {
    gtk::GtkPlatform platform;
    std::unique_ptr<TQXBuilder> host;
    try {
      HostOptions options;
      options.program_path = program_path;
      for (int i = 1; i < argc; ++i) options.args.emplace_back(argv[i]);
      options.base_folder = DetermineBaseFolder(program_path);
      options.first_host = true;
      host = std::make_unique<TQXBuilder>(platform, std::move(options));
    } catch (const std::exception& error) {
      status = Fail(program_name, error.what(), true);
    }
    if (host) {
      // Showing runs the start-up sequence (FormShow) through the window's
      // shown event; a screensaver started with /p or /c quits in it.
      host->Window().SetVisible(true);
      if (!platform.QuitRequested()) gtk_main();
    }
    host.reset();
  }
  ExitCleanup();
  return status;
}
