/*
 * Builds the web panel's widgets and fills its favourites list from Internet shortcut files. The
 * constructor packs a scrolled list, a separator and the browser's widget into a horizontal box,
 * with the list and separator hidden. SetFavoritesWidth shows them for a positive width and
 * rereads the folder. ReloadFavorites keeps favorites_ and the list's rows in the same order, so
 * OnRowActivated maps a row's index straight to its address.
 */
#include "platform/gtk/GtkWebPanel.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace ambrelet::gtk {
namespace {

// The address of an Internet shortcut file ("[InternetShortcut]" / "URL=").
std::string UrlOfShortcut(const std::filesystem::path& file) {
  // Only a URL= line after an [InternetShortcut] header counts, both matched without regard to
  // case; the first such line wins, so "URL=x" gives "x".
  std::ifstream in(file);
  std::string line;
  bool in_section = false;
  while (std::getline(in, line)) {
    // Drops a trailing carriage return so files with Windows line ends still match and give
    // addresses without it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Any other section header ends the shortcut section, so URL= lines under it are ignored.
    if (!line.empty() && line[0] == '[') {
      in_section = g_ascii_strcasecmp(line.c_str(), "[InternetShortcut]") == 0;
    } else if (in_section && g_ascii_strncasecmp(line.c_str(), "URL=", 4) == 0) {
      return line.substr(4);
    }
  }
  // An unreadable file or one without such a line gives an empty address, which ReloadFavorites
  // skips.
  return {};
}

}  // namespace

GtkWebPanel::GtkWebPanel(BrowserServices services, std::string favorites_folder)
    : GtkControl<IWebPanel>(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0)), folder_(std::move(favorites_folder)) {
  list_ = gtk_list_box_new();
  gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(list_), TRUE);
  g_signal_connect(list_, "row-activated", G_CALLBACK(&GtkWebPanel::OnRowActivated), this);
  list_scroller_ = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(list_scroller_), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(list_scroller_), TRUE);
  gtk_container_add(GTK_CONTAINER(list_scroller_), list_);
  splitter_ = gtk_separator_new(GTK_ORIENTATION_VERTICAL);
  // Entries underline under the pointer, like links.
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, "row:hover label { text-decoration-line: underline; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(list_), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The style context holds its own reference to the provider, so ours is dropped once it is
  // added.
  g_object_unref(css);

  browser_ = std::make_unique<GtkBrowser>(std::move(services));
  browser_->SetManagedByOwner(true);
  GtkWidget* box = Root();
  gtk_box_pack_start(GTK_BOX(box), list_scroller_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), splitter_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), browser_->NativeWidget(), TRUE, TRUE, 0);
  gtk_widget_show_all(list_scroller_);
  // no_show_all keeps a later show_all on the window from revealing the list and separator until
  // SetFavoritesWidth asks for them.
  gtk_widget_set_no_show_all(list_scroller_, TRUE);
  gtk_widget_set_no_show_all(splitter_, TRUE);
  gtk_widget_hide(list_scroller_);
  gtk_widget_hide(splitter_);
}

void GtkWebPanel::SetFavoritesWidth(int list_width, int splitter_width) {
  // Negative widths count as zero, which hides the list; each positive width rereads the folder.
  list_width_ = std::max(0, list_width);
  if (list_width_ > 0) ReloadFavorites();
  gtk_widget_set_size_request(list_scroller_, list_width_, -1);
  gtk_widget_set_visible(list_scroller_, list_width_ > 0);
  gtk_widget_set_size_request(splitter_, std::max(0, splitter_width), -1);
  // The separator shows only beside a visible list; widths (180, 0) show the list alone.
  gtk_widget_set_visible(splitter_, list_width_ > 0 && splitter_width > 0);
}

void GtkWebPanel::ReloadFavorites() {
  favorites_.clear();
  std::error_code error;
  // The error_code form makes a missing folder end the loop instead of throwing, leaving the list
  // empty.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_, error)) {
    // Extensions match in any case, so Home.URL is read and listed as Home.
    if (!entry.is_regular_file() || g_ascii_strcasecmp(entry.path().extension().c_str(), ".url") != 0) continue;
    std::string url = UrlOfShortcut(entry.path());
    if (!url.empty()) favorites_.emplace_back(entry.path().stem().string(), url);
  }
  std::sort(favorites_.begin(), favorites_.end(),
            [](const auto& a, const auto& b) { return g_utf8_collate(a.first.c_str(), b.first.c_str()) < 0; });
  // Old rows go first and new ones are appended in favorites_ order, so row i always shows
  // favorites_[i].
  GList* children = gtk_container_get_children(GTK_CONTAINER(list_));
  for (GList* child = children; child; child = child->next) gtk_widget_destroy(GTK_WIDGET(child->data));
  g_list_free(children);
  for (const auto& [name, url] : favorites_) {
    GtkWidget* label = gtk_label_new(name.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    gtk_widget_set_tooltip_text(label, url.c_str());
    gtk_list_box_insert(GTK_LIST_BOX(list_), label, -1);
  }
  gtk_widget_show_all(list_);
}

void GtkWebPanel::OnRowActivated(GtkListBox*, GtkListBoxRow* row, gpointer self_ptr) {
  auto* self = static_cast<GtkWebPanel*>(self_ptr);
  // An index outside favorites_ navigates nowhere.
  int index = gtk_list_box_row_get_index(row);
  if (index >= 0 && static_cast<size_t>(index) < self->favorites_.size())
    self->browser_->Navigate(self->favorites_[static_cast<size_t>(index)].second);
}

}  // namespace ambrelet::gtk
