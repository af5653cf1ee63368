/*
 * Shows modal message boxes and a file-open dialog over the window the parent callback returns,
 * each blocking until the user answers.
 */
#include "platform/gtk/GtkDialogs.h"

#include "platform/gtk/GRef.h"

namespace ambrelet::gtk {

void GtkDialogs::MessageBox(const std::string& title, const std::string& text) {
  GtkWidget* dialog =
      gtk_message_dialog_new(Parent(), GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  // Runs a nested main loop until the OK button is pressed or the dialog is closed.
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

std::optional<std::string> GtkDialogs::OpenFile(const std::string& title, const std::string& default_ext,
                                                const std::vector<FileFilter>& filters) {
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(title.c_str(), Parent(), GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
  for (const FileFilter& spec : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, spec.description.c_str());
    for (const std::string& pattern : spec.patterns) {
      // Patterns match ignoring case, as on the system the projects come from.
      std::string folded;
      for (char c : pattern) {
        // Each letter becomes a bracket pair, so "*.htm" turns into "*.[hH][tT][mM]".
        if (g_ascii_isalpha(c)) {
          folded += '[';
          folded += g_ascii_tolower(c);
          folded += g_ascii_toupper(c);
          folded += ']';
        } else {
          folded += c;
        }
      }
      gtk_file_filter_add_pattern(filter, folded.c_str());
    }
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);  // the first one is selected
  }
  std::optional<std::string> chosen;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    GChars name(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser)));
    std::string path = name.str();
    // A name typed without an extension gets the default one when the
    // file exists only with it.
    if (!path.empty() && !default_ext.empty() && !g_file_test(path.c_str(), G_FILE_TEST_EXISTS) &&
        g_file_test((path + "." + default_ext).c_str(), G_FILE_TEST_EXISTS)) {
      path += "." + default_ext;
    }
    // A cancel or an empty name gives no value.
    if (!path.empty()) chosen = path;
  }
  g_object_unref(chooser);
  return chosen;
}

}  // namespace ambrelet::gtk
