#pragma once
// The host window's web panel: the main browser, and at its left edge the
// list of the user's favourite links, hidden until asked for.

#include <memory>

#include "platform/gtk/GtkBrowser.h"
#include "platform/gtk/GtkControl.h"
#include "platform/ports/IPlatform.h"

namespace ambrelet::gtk {

class GtkWebPanel : public GtkControl<IWebPanel> {
 public:
  // favorites_folder: where the .url files are read from.
  GtkWebPanel(BrowserServices services, std::string favorites_folder);

  IBrowser& Browser() override { return *browser_; }
  GtkBrowser& NativeBrowser() { return *browser_; }
  void SetFavoritesWidth(int list_width, int splitter_width) override;
  int FavoritesWidth() const override { return list_width_; }
  // Reads the favourites folder again.
  void ReloadFavorites();
  // The links now listed, as (name, address).
  const std::vector<std::pair<std::string, std::string>>& Favorites() const { return favorites_; }

 private:
  static void OnRowActivated(GtkListBox*, GtkListBoxRow*, gpointer);

  std::unique_ptr<GtkBrowser> browser_;
  std::string folder_;
  GtkWidget* list_scroller_;
  GtkWidget* list_;
  GtkWidget* splitter_;
  int list_width_ = 0;
  std::vector<std::pair<std::string, std::string>> favorites_;
};

}  // namespace ambrelet::gtk
