// Builder: the runtime. Finds its project (beside the program, or in the
// payload appended to it), builds the first host window and runs until the
// first host window closes.
//
// Options for authors, taken out before the project sees its arguments:
//   --trace            one line per event on stderr (also AMBRELET_TRACE=1)
//   --project=<folder> run the project in that folder
//   --reload           read the project again whenever a file in it changes
//   --automation       let a WebDriver client drive the web views (the
//                      driver starts Builder with it; see docs/authoring/testing.md)
//   --help, --version  answered before anything else, without a display
//   --develop          the developer tools (inspector) on, and a line on
//                      stderr that says whether the web sandbox is on

#include <gtk/gtk.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "apps/Builder/Reload.h"
#include "bridge/TWebToQX.h"
#include "packaging/Startup.h"
#include "platform/gtk/GtkAutomation.h"
#include "platform/gtk/GtkDisplayLoss.h"
#include "platform/gtk/GtkSession.h"
#include "platform/gtk/GtkHeapTrim.h"
#include "platform/gtk/GtkNative.h"
#include "platform/gtk/GtkPlatform.h"
#include "platform/gtk/GtkWebContext.h"
#include "platform/posix/SandboxProbe.h"
#include "base/Trace.h"
#include "runtime/TBMainWeb.h"
#include "runtime/TQXBuilder.h"
#include "skin/KMediaList.h"

#ifndef AMBRELET_VERSION
#define AMBRELET_VERSION "unknown"
#endif

namespace {

constexpr const char* kHelp =
    "Usage: Builder [options] [address]\n"
    "\n"
    "The runtime: shows the project beside the program (or packed into it,\n"
    "or named with --project) as its skinned window. An address opens in the\n"
    "main web view instead of its start page.\n"
    "\n"
    "Options for authors:\n"
    "  --project=<folder>  run the project in that folder\n"
    "  --reload            reload pages and the project when a file changes\n"
    "                      (what \"ambrelet run\" starts)\n"
    "  --trace             one line per event on stderr (or AMBRELET_TRACE=1)\n"
    "  --develop           the pages' developer tools on, and a line on stderr\n"
    "                      that says whether the web process sandbox is on\n"
    "  --automation        let a WebDriver client drive the web views (the\n"
    "                      client passes it when the driver starts Builder)\n"
    "  -h, --help          show this help\n"
    "  --version           show the version\n"
    "\n"
    "Exit status: 0 when the window closes, 1 when the project cannot be\n"
    "shown (the error is on stderr and, with a display, in a message).\n";

// Answered before the display is opened or the project looked for, so
// they work anywhere.
bool AnswerHelpOrVersion(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return true;
    }
    if (a == "--version") {
      std::printf("Builder (ambrelet) %s\n", AMBRELET_VERSION);
      return true;
    }
  }
  return false;
}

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

struct AuthorOptions {
  bool reload = false;
  bool automation = false;
  bool develop = false;
  std::string project;  // empty: beside the program or in its payload
  std::vector<std::string> rest;
};

AuthorOptions TakeAuthorOptions(int argc, char** argv) {
  AuthorOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--trace") {
      ambrelet::trace::Enable(true);
    } else if (a == "--reload") {
      o.reload = true;
    } else if (a == "--automation") {
      o.automation = true;
    } else if (a == "--develop") {
      o.develop = true;
    } else if (a.rfind("--project=", 0) == 0) {
      o.project = a.substr(10);
    } else {
      o.rest.push_back(a);
    }
  }
  return o;
}

// Whether pages run confined: a warning when they do not (always), a line
// for authors when they do.
void ReportSandbox(const std::string& program, const ambrelet::gtk::WebSandbox& sandbox, const std::string& folder,
                   bool develop) {
  using namespace ambrelet;
  if (!sandbox.on) {
    std::fprintf(stderr, "%s: warning: the web process sandbox is off (%s): pages run with all of the user's rights\n",
                 program.c_str(), sandbox.why_off.c_str());
    if (trace::Tracing()) trace::Write("sandbox", "off: " + sandbox.why_off);
    return;
  }
  if (develop) std::fprintf(stderr, "%s: the web process sandbox is on\n", program.c_str());
  if (trace::Tracing()) trace::Write("sandbox", "on: web processes see " + folder + " read-only and none of the user's other files");
}

std::string FolderWithSlash(const std::string& folder) {
  std::string path = std::filesystem::absolute(folder).lexically_normal().string();
  if (!path.ends_with('/')) path += '/';
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ambrelet;
  if (AnswerHelpOrVersion(argc, argv)) return 0;
  // Whether the web sandbox can start is known by the time the first view
  // is made; the probe runs meanwhile.
  SandboxProbe sandbox_probe;
  sandbox_probe.Start();
  // Shaped windows, placement and pointer queries need X11.
  std::string no_display;
  const bool have_display = gtk::OpenX11Display(&argc, &argv, no_display);
  const std::string program_path = OwnExecutablePath(argc > 0 ? argv[0] : "Builder");
  std::string program_name = program_path.substr(program_path.find_last_of('/') + 1);
  if (!have_display) return Fail(program_name, no_display, false);

  trace::EnableFromEnvironment();
  AuthorOptions author = TakeAuthorOptions(argc, argv);
  InstallCleanupHandlers();
  SetSharedObjectsRelease([] { Media().Clear(); });
  // The windows are gone with the display; the unpacked project must go too.
  gtk::RunOnDisplayLoss([] { ExitCleanup(); });
  int status = 0;
  {
    gtk::GtkPlatform platform;
    // Outlives the hosts whose browsers hand it their pages' calls.
    std::unique_ptr<TWebToQX> bridge;
    std::unique_ptr<TQXBuilder> host;
    std::unique_ptr<ProjectReloader> reloader;
    HostOptions options;
    // Before the first web view: only views made under the driver's control
    // can be handed to it. The application lives as long as the session.
    if (author.automation) {
      gtk::EnableAutomation(program_name, AMBRELET_VERSION);
      gtk::SetAutomationSessionEnded([&host, &platform] {
        if (host) host->CloseHost();
        else platform.Quit();
      });
    }
    std::string broken_at_start;
    gtk::WebSandbox sandbox;
    try {
      options.program_path = program_path;
      options.args = author.rest;
      options.base_folder =
          author.project.empty() ? DetermineBaseFolder(program_path, kOwnExecutable) : FolderWithSlash(author.project);
      options.first_host = true;
      // Before the first view: the engine fixes its sandbox when it starts
      // its first web process.
      sandbox = gtk::SetUpWebContent(options.base_folder, sandbox_probe.Wait());
      ForgetEngineSignalSetting();
      gtk::SetDeveloperTools(author.develop);
      ReportSandbox(program_name, sandbox, options.base_folder, author.develop);
      host = std::make_unique<TQXBuilder>(platform, options);
      if (!sandbox.on && host->MainWeb().SandboxRequired) {
        host.reset();
        throw std::runtime_error("this application requires the web process sandbox (Sandbox=Required), which "
                                 "cannot start here: " + sandbox.why_off);
      }
    } catch (const std::exception& error) {
      if (author.reload && !options.base_folder.empty()) {
        // An author's project broken at start: its error shows and the
        // watch goes on until a save mends it.
        std::fprintf(stderr, "%s: %s\n", program_name.c_str(), error.what());
        broken_at_start = error.what();
      } else {
        status = Fail(program_name, error.what(), true);
      }
    }
    if (host || !broken_at_start.empty()) {
      // Pages of every view, further hosts' included, act on the first host;
      // a reloaded project's host takes its place.
      auto attach_bridge = [&bridge](TQXBuilder& first) {
        bridge = std::make_unique<TWebToQX>(first);
        first.SetExternalHandler(bridge.get());
        gtk::SetPagePermissions(first.MainWeb().Permissions);
      };
      if (host) attach_bridge(*host);
      if (author.reload) reloader = std::make_unique<ProjectReloader>(platform, options, host, attach_bridge);
      if (!host) {
        reloader->StartBroken(broken_at_start);
      } else {
        // Showing runs the start-up sequence (FormShow) through the window's
        // shown event; a screensaver started with /p or /c quits in it.
        if (auto* native = dynamic_cast<gtk::IGtkNative*>(&host->Window()))
          gtk::TrimHeapAfterFirstDraw(native->NativeWidget());
        host->Window().SetVisible(true);
      }
      if (!platform.QuitRequested()) gtk_main();
    }
    gtk::SetAutomationSessionEnded(nullptr);
    reloader.reset();
    host.reset();
  }
  ExitCleanup();
  return status;
}
