#pragma once
// The document dialogs a browser offers that the engine has none of: find,
// properties, options, and the save dialog before the engine saves.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace ambrelet::gtk {

// The page's title, address, type and size of its main resource.
void ShowPropertiesDialog(GtkWindow* parent, WebKitWebView* view);
// Page scripts, pictures, and deleting the browsing data.
void ShowOptionsDialog(GtkWindow* parent, WebKitSettings* settings);
// Asks for a file (proposing the page title) and saves the page there as
// MHTML.
void ShowSaveAsDialog(GtkWindow* parent, WebKitWebView* view, const std::string& title);

// A small find window driving the engine's find controller: search as
// typed, ignoring case, wrapping; "Find next". One per browser; it goes
// with the browser.
class FindDialog {
 public:
  // view answers the browser's current view (a new window may swap it).
  explicit FindDialog(std::function<WebKitWebView*()> view) : view_(std::move(view)) {}
  ~FindDialog();
  FindDialog(const FindDialog&) = delete;
  FindDialog& operator=(const FindDialog&) = delete;

  void Show(GtkWindow* parent);

 private:
  WebKitFindController* Finder() const { return webkit_web_view_get_find_controller(view_()); }
  std::function<WebKitWebView*()> view_;
  GtkWidget* dialog_ = nullptr;
};

}  // namespace ambrelet::gtk
