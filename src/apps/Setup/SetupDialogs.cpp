/*
 * Builds Setup's modal GTK dialogs: a folder chooser that pairs a typed path field with a folder
 * tree, a yes/no confirmation, and an error message box. Each function builds its dialog, runs it
 * with gtk_dialog_run, reads the response and destroys the dialog before returning. In the
 * chooser, the tree's selection handler writes into the path field through a FolderMan on
 * ChooseFolder's stack. The answer is the field's text, not the tree's selection.
 */
#include "apps/Setup/SetupDialogs.h"

#include <string>

#include "base/FileUtil.h"
#include "installer/SetupTexts.h"
#include "platform/gtk/GtkCss.h"

namespace ambrelet::setup {
namespace {

// State shared by ChooseFolder and OnTreeSelection through the signal's data pointer. It lives on
// ChooseFolder's stack, so the dialog must be destroyed before that function returns.
struct FolderMan {
  GtkWidget* path_edit = nullptr;
  GtkWidget* tree = nullptr;
  // The folder the tree was opened on: the tree reports it again while it
  // loads, which must not replace a path the field shows.
  std::string initial;
};

// Copies the tree's folder into the path field. It falls back to the tree's current folder when
// nothing is selected, and does nothing when both are null. Reports equal to initial are skipped,
// however many arrive. The first different report clears initial, so later picks of that same
// folder are copied too.
void OnTreeSelection(GtkFileChooser* chooser, gpointer data) {
  auto* fm = static_cast<FolderMan*>(data);
  gchar* name = gtk_file_chooser_get_filename(chooser);
  if (name == nullptr) name = gtk_file_chooser_get_current_folder(chooser);
  if (name == nullptr) return;
  if (fm->initial != name) {
    fm->initial.clear();
    gtk_entry_set_text(GTK_ENTRY(fm->path_edit), name);
  }
  g_free(name);
}

// A left-aligned label for the dialog's headings.
GtkWidget* Label(const char* text) {
  GtkWidget* l = gtk_label_new(text);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  return l;
}

}  // namespace

// Returns the path field's text on OK or Enter. It returns nothing on Cancel, on closing the
// window, or when the field is empty.
std::optional<std::string> ChooseFolder(GtkWindow* parent, const std::string& start_folder,
                                        const std::string& fallback) {
  using C = FolderChooserCaptions;
  GtkWidget* dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(dialog), C::Caption);
  gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_window_set_default_size(GTK_WINDOW(dialog), 316, 358);
  gtk_widget_set_name(dialog, "TFolderMan");
  gtk::SetWidgetCss(dialog, "background-color: " + gtk::CssColour(14737632) + "; color: #000000; ");
  gtk_dialog_add_button(GTK_DIALOG(dialog), C::OK, GTK_RESPONSE_OK);
  gtk_dialog_add_button(GTK_DIALOG(dialog), C::Cancel, GTK_RESPONSE_CANCEL);

  FolderMan fm;
  GtkWidget* box = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_box_set_spacing(GTK_BOX(box), 4);
  gtk_container_set_border_width(GTK_CONTAINER(box), 6);
  gtk_box_pack_start(GTK_BOX(box), Label(C::Head), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), Label(C::PathLabel), FALSE, FALSE, 0);
  fm.path_edit = gtk_entry_new();
  gtk_widget_set_name(fm.path_edit, "PathEdit");
  gtk_box_pack_start(GTK_BOX(box), fm.path_edit, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), Label(C::DirLabel), FALSE, FALSE, 0);
  fm.tree = gtk_file_chooser_widget_new(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
  gtk_widget_set_name(fm.tree, "DirTree");
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(fm.tree), TRUE);
  gtk_box_pack_start(GTK_BOX(box), fm.tree, TRUE, TRUE, 0);

  // The path field shows the folder chosen so far; a typed one counts.
  gtk_entry_set_text(GTK_ENTRY(fm.path_edit), start_folder.c_str());
  // The tree selects start_folder when it exists, or else opens on fallback. With neither, initial
  // stays empty and the tree keeps its own default folder.
  if (IsFolder(start_folder)) {
    fm.initial = start_folder;
    gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(fm.tree), start_folder.c_str());
  } else if (IsFolder(fallback)) {
    fm.initial = fallback;
    while (fm.initial.size() > 1 && fm.initial.back() == '/') fm.initial.pop_back();
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(fm.tree), fallback.c_str());
  }
  // Connected only after the tree is pointed at its folder. The reports it makes while loading are
  // filtered by initial.
  g_signal_connect(fm.tree, "selection-changed", G_CALLBACK(OnTreeSelection), &fm);

  // Typing a path and pressing Enter is the quickest way to choose.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  gtk_entry_set_activates_default(GTK_ENTRY(fm.path_edit), TRUE);
  gtk_widget_show_all(dialog);
  gtk_widget_grab_focus(fm.path_edit);
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  std::optional<std::string> answer;
  if (response == GTK_RESPONSE_OK) {
    std::string path = gtk_entry_get_text(GTK_ENTRY(fm.path_edit));
    // A relative folder would depend on where Setup was started.
    if (!path.empty() && path[0] != '/') path = std::string(g_get_home_dir()) + "/" + path;
    if (!path.empty()) answer = path;
  }
  gtk_widget_destroy(dialog);
  return answer;
}

// The captions come from ConfirmationCaptionsFor(language). It returns true only for the Yes
// button, and any other response counts as No.
bool AskConfirmation(GtkWindow* parent, const std::string& message, const std::string& language) {
  const ConfirmationCaptions c = ConfirmationCaptionsFor(language);
  GtkWidget* dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(dialog), c.Caption.c_str());
  gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  // The title bar has no close button, so the answer comes from the two buttons.
  gtk_window_set_deletable(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(dialog), 344, 126);
  gtk_widget_set_name(dialog, "TConfirmationForm");
  gtk_dialog_add_button(GTK_DIALOG(dialog), c.Yes.c_str(), GTK_RESPONSE_YES);
  gtk_dialog_add_button(GTK_DIALOG(dialog), c.No.c_str(), GTK_RESPONSE_NO);
  GtkWidget* label = gtk_label_new(message.c_str());
  gtk_widget_set_name(label, "MessageLabel");
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
  gtk_widget_set_size_request(label, 329, 41);
  gtk::SetWidgetCss(label, "font-size: 110%; ");
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), label, TRUE, TRUE, 8);
  gtk_widget_show_all(dialog);
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return response == GTK_RESPONSE_YES;
}

void ShowMessageBox(GtkWindow* parent, const std::string& title, const std::string& message) {
  // The message goes in as a "%s" argument, so percent signs in it show as written instead of
  // being read as format codes.
  GtkWidget* dialog =
      gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace ambrelet::setup
