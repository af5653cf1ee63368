/*
 * Builds modal dialogs for a WebKitGTK view's properties, options and save-as, and a reusable find
 * window. Properties and options block in gtk_dialog_run and destroy their dialog before
 * returning. Save-as asks for a file through a native chooser, then starts an asynchronous MHTML
 * save whose only reported outcome is an error warning. FindDialog keeps at most one window in
 * dialog_, and its signal handlers reach the object through the this pointer. The window's destroy
 * handler clears dialog_, so the next Show builds a fresh window.
 */
#include "platform/gtk/BrowserDialogs.h"

#include <algorithm>

#include "platform/gtk/GRef.h"

namespace ambrelet::gtk {

void ShowPropertiesDialog(GtkWindow* parent, WebKitWebView* view) {
  const char* title = webkit_web_view_get_title(view);
  const char* uri = webkit_web_view_get_uri(view);
  // The title goes in as the argument to "%s", not as the format itself, so a title with % signs
  // prints as written; a null or empty title shows "(no title)".
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_CLOSE, "%s",
                                             title && *title ? title : "(no title)");
  gtk_window_set_title(GTK_WINDOW(dialog), "Properties");
  std::string details = "Address: " + std::string(uri ? uri : "");
  // Type and size lines are added only when the view has a main resource with a response;
  // otherwise the text holds just the address.
  if (WebKitWebResource* resource = webkit_web_view_get_main_resource(view)) {
    if (WebKitURIResponse* response = webkit_web_resource_get_response(resource)) {
      const char* type = webkit_uri_response_get_mime_type(response);
      details += "\nType: " + std::string(type ? type : "unknown");
      details += "\nSize: " + std::to_string(webkit_uri_response_get_content_length(response)) + " bytes";
    }
  }
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", details.c_str());
  // Blocks in a nested main loop until Close or the window is closed; the dialog is then
  // destroyed, whatever the response.
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

void ShowOptionsDialog(GtkWindow* parent, WebKitSettings* settings) {
  GtkWidget* dialog =
      gtk_dialog_new_with_buttons("Options", parent, GTK_DIALOG_MODAL, "_Close", GTK_RESPONSE_CLOSE, nullptr);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  GtkWidget* scripts = gtk_check_button_new_with_mnemonic("Run page _scripts");
  // Both check boxes start from the current settings, so closing without changes writes back the
  // same values.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(scripts), webkit_settings_get_enable_javascript(settings));
  GtkWidget* images = gtk_check_button_new_with_mnemonic("Show _pictures");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(images), webkit_settings_get_auto_load_images(settings));
  GtkWidget* clear = gtk_button_new_with_mnemonic("_Delete browsing data (cache, cookies, storage)");
  // The unary + turns the captureless lambda into a plain function pointer for G_CALLBACK. The
  // handler clears every kind of data in the default context's data manager, with no completion
  // callback, then greys out the button so one dialog clears once.
  g_signal_connect(clear, "clicked", G_CALLBACK(+[](GtkButton* button, gpointer) {
                     webkit_website_data_manager_clear(
                         webkit_web_context_get_website_data_manager(webkit_web_context_get_default()),
                         WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, nullptr, nullptr);
                     gtk_widget_set_sensitive(GTK_WIDGET(button), FALSE);
                   }),
                   nullptr);
  for (GtkWidget* child : {scripts, images, clear}) gtk_box_pack_start(GTK_BOX(area), child, FALSE, FALSE, 4);
  gtk_container_set_border_width(GTK_CONTAINER(area), 8);
  gtk_widget_show_all(dialog);
  gtk_dialog_run(GTK_DIALOG(dialog));
  // The toggles are written back after run returns, for any response, so there is no way to cancel
  // changes.
  webkit_settings_set_enable_javascript(settings, gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(scripts)));
  webkit_settings_set_auto_load_images(settings, gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(images)));
  gtk_widget_destroy(dialog);
}

void ShowSaveAsDialog(GtkWindow* parent, WebKitWebView* view, const std::string& title) {
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new("Save as", parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
  // Choosing an existing file asks before replacing it.
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
  std::string name = title.empty() ? "page" : title;
  // The title becomes a file name, so slashes are replaced: "A/B" proposes "A_B.mht", and an empty
  // title proposes "page.mht".
  std::replace(name.begin(), name.end(), '/', '_');
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), (name + ".mht").c_str());
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    // gtk_file_chooser_get_file returns a reference the caller owns, so it is adopted and released
    // when file leaves scope.
    GRef<GFile> file = GRef<GFile>::Adopt(gtk_file_chooser_get_file(GTK_FILE_CHOOSER(chooser)));
    // The save finishes later; its callback only logs a failure with g_warning.
    webkit_web_view_save_to_file(
        view, file.get(), WEBKIT_SAVE_MODE_MHTML, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
          GErrorHolder error;
          webkit_web_view_save_to_file_finish(WEBKIT_WEB_VIEW(source), result, error.out());
          if (error) g_warning("Save as: %s", error.message().c_str());
        },
        nullptr);
  }
  g_object_unref(chooser);
}

FindDialog::~FindDialog() {
  // Destroying the window also runs the destroy handler, which clears dialog_.
  if (dialog_) gtk_widget_destroy(dialog_);
}

void FindDialog::Show(GtkWindow* parent) {
  // A second Show only raises the open window.
  if (dialog_) {
    gtk_window_present(GTK_WINDOW(dialog_));
    return;
  }
  // Response 1 is "Find next"; making it the default while the entry activates the default lets
  // Enter find the next match.
  dialog_ = gtk_dialog_new_with_buttons("Find", parent, GTK_DIALOG_DESTROY_WITH_PARENT, "Find _next", 1, "_Close",
                                        GTK_RESPONSE_CLOSE, nullptr);
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog_), 1);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog_));
  gtk_container_set_border_width(GTK_CONTAINER(area), 8);
  gtk_box_pack_start(GTK_BOX(area), entry, FALSE, FALSE, 0);
  g_object_set_data(G_OBJECT(dialog_), "entry", entry);
  // Searches again on every edit, ignoring case and wrapping, with no practical match limit;
  // emptying the entry ends the search. Finder asks view_ each time, so a swapped view is
  // searched.
  g_signal_connect(entry, "changed", G_CALLBACK(+[](GtkEditable* editable, gpointer self_ptr) {
                     WebKitFindController* finder = static_cast<FindDialog*>(self_ptr)->Finder();
                     const char* text = gtk_entry_get_text(GTK_ENTRY(editable));
                     if (*text) {
                       webkit_find_controller_search(
                           finder, text, WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND,
                           G_MAXUINT);
                     } else {
                       webkit_find_controller_search_finish(finder);
                     }
                   }),
                   this);
  // Any response but 1, including closing the window, ends the search and destroys the window.
  g_signal_connect(dialog_, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer self_ptr) {
                     WebKitFindController* finder = static_cast<FindDialog*>(self_ptr)->Finder();
                     if (response == 1) {
                       webkit_find_controller_search_next(finder);
                       return;
                     }
                     webkit_find_controller_search_finish(finder);
                     gtk_widget_destroy(GTK_WIDGET(dialog));
                   }),
                   this);
  // Clearing dialog_ here lets Show build a new window and keeps the destructor from destroying it
  // twice.
  g_signal_connect(dialog_, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer self_ptr) { static_cast<FindDialog*>(self_ptr)->dialog_ = nullptr; }),
                   this);
  gtk_widget_show_all(dialog_);
}

}  // namespace ambrelet::gtk
