// Uninstall: removes the Ambrelet installed in its own folder, driven by
// the setup.log beside it. Asks once in a small dialog (in the language the
// installer used) unless --yes is given, then prints and shows a report.

#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "installer/InstallFolders.h"
#include "installer/TUninstaller.h"
#include "installer/UninstallTexts.h"
#include "packaging/Startup.h"
#include "platform/gtk/GtkSession.h"
#include "platform/posix/IniSettingsStore.h"
#include "base/Errors.h"

namespace {

// A declined confirmation also exits with kExitFailure, so a script cannot tell a No from a failed
// removal by the status alone.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void PrintHelp() {
  std::printf(
      "Usage: Uninstall [--yes]\n\n"
      "Removes the Ambrelet installed in this program's folder: the files, folders,\n"
      "menu and desktop entries listed in setup.log beside it, and its uninstall\n"
      "entry. Folders that hold files of your own are kept and named.\n\n"
      "  -y, --yes   do not ask for confirmation (for scripts; no display needed)\n"
      "  -h, --help  show this help\n\n"
      "Exit codes: 0 removed (folders with your own files may stay), 1 refused,\n"
      "cancelled or not everything could be removed (see the report), 2 usage.\n");
}

// Compares device and inode, so two spellings of one folder (through a symlink, or relative and
// absolute) count as the same. If either stat fails, the answer is false.
bool SameFolder(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The installed folder under the name it was started by (the shortcut's
// path, which is the name the log uses), else its resolved name.
std::string InstalledFolder(const char* argv0) {
  // For example, "/opt/app/Uninstall" becomes "/opt/app".
  const std::string own = ambrelet::OwnExecutablePath(argv0);
  const std::string resolved = own.substr(0, own.find_last_of('/'));
  std::string started = argv0 != nullptr ? argv0 : "";
  // A bare name such as "Uninstall" was found through PATH, so argv0 tells nothing about the
  // folder.
  if (started.find('/') == std::string::npos) return resolved;
  // A relative start such as "bin/Uninstall" run from "/home/u" becomes "/home/u/bin/Uninstall".
  // The folder handed back is then absolute.
  if (started[0] != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return resolved;
    started = std::string(cwd) + "/" + started;
  }
  const std::string folder = started.substr(0, started.find_last_of('/'));
  // The started name is used only when it leads to the same folder as the resolved one.
  return SameFolder(folder, resolved) ? folder : resolved;
}

// gtk_dialog_run spins its own loop until OK is pressed or the dialog is closed, so no gtk_main is
// needed.
void ShowMessage(GtkMessageType type, const std::string& title, const std::string& text) {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

// Yes or No; closing the dialog answers No, and so does Return, so a
// stray key press removes nothing.
bool AskYes(const ambrelet::UninstallTexts& texts, const std::string& question) {
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), texts.confirm_caption.c_str());
  // No is added before Yes, so it stands first in the button row.
  gtk_dialog_add_button(GTK_DIALOG(dialog), ("_" + texts.no).c_str(), GTK_RESPONSE_NO);
  gtk_dialog_add_button(GTK_DIALOG(dialog), ("_" + texts.yes).c_str(), GTK_RESPONSE_YES);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_NO);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  // Closing the dialog answers GTK_RESPONSE_DELETE_EVENT, which is not YES and so counts as No.
  const int answer = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return answer == GTK_RESPONSE_YES;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ambrelet;
  bool ask = true;
  // Any argument other than help or --yes stops with status 2 before any display or file is
  // touched.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return kExitOk;
    }
    if (arg == "--yes" || arg == "-y") {
      ask = false;
    } else {
      std::fprintf(stderr, "Uninstall: unknown option '%s' (see --help)\n", arg.c_str());
      return kExitUsage;
    }
  }

  bool have_display = false;
  std::string no_display;
  // The display is opened only when asking. With --yes, have_display stays false and every message
  // goes to stderr alone.
  if (ask) have_display = gtk::OpenX11Display(&argc, &argv, no_display);
  auto fail = [&](const std::string& message) {
    std::fprintf(stderr, "Uninstall: %s\n", message.c_str());
    if (have_display) ShowMessage(GTK_MESSAGE_ERROR, "Uninstall", message);
    return kExitFailure;
  };

  const UninstallPlaces places{InstalledFolder(argc > 0 ? argv[0] : nullptr), ApplicationsFolder(), DesktopFolder(),
                               MenuMergeFolder(), DirectoryEntriesFolder()};
  IniSettingsStore registry(UninstallIniPath());
  TUninstaller uninstaller(places, registry);
  try {
    // Load runs before any question or removal, so its failure can truthfully say that nothing was
    // removed.
    uninstaller.Load();
  } catch (const Error& e) {
    return fail(std::string(e.what()) + "\nNothing was removed.");
  }
  // The language recorded by the installer chooses the texts of the question, the dialogs and the
  // report.
  const std::string language = uninstaller.Language();
  const UninstallTexts texts = TextsFor(language);
  if (ask) {
    // Without a display and without --yes, the program refuses instead of removing without asking.
    if (!have_display) return fail(no_display + "\nRun 'Uninstall --yes' to uninstall without asking.");
    if (!AskYes(texts, ConfirmationQuestion(language, uninstaller.Title()))) {
      std::printf("%s\n", texts.cancelled.c_str());
      return kExitFailure;
    }
  }

  const UninstallReport report = uninstaller.Run();
  const std::string text = FormatReport(report, language, uninstaller.Title());
  // The report goes to stdout whether or not a display is open. It is flushed before the dialog
  // blocks, so the text is already out while the dialog waits.
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
  if (have_display) {
    ShowMessage(report.Complete() ? GTK_MESSAGE_INFO : GTK_MESSAGE_WARNING, texts.report_caption, text);
  }
  return report.Complete() ? kExitOk : kExitFailure;
}
