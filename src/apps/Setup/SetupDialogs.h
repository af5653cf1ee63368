#pragma once
// The wizard's two small dialogs: the folder chooser (TFolderMan) and the
// yes/no confirmation (TConfirmationForm).

#include <gtk/gtk.h>

#include <optional>
#include <string>

namespace ambrelet::setup {

// "Choose Folder": a path field and a folder tree. Answers the folder
// when closed with OK; a typed folder need not exist. start_folder is
// selected when it exists, else fallback.
std::optional<std::string> ChooseFolder(GtkWindow* parent, const std::string& start_folder,
                                        const std::string& fallback);

// True only when the user answered Yes.
bool AskConfirmation(GtkWindow* parent, const std::string& message, const std::string& language);

// A plain message box.
void ShowMessageBox(GtkWindow* parent, const std::string& title, const std::string& message);

}  // namespace ambrelet::setup
