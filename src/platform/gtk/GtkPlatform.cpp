/*
 * Builds the shell, settings store and picture decoder once, then creates each window, control,
 * browser, timer and sound player on request as a new uniquely owned object. The dialogs get
 * ActiveWindow so that they look up their parent window each time they need it. Browsers and web
 * panels get callbacks that read the home and search pages from the settings store when they are
 * used, not when they are created. Quit records the request and leaves the GTK main loop only if
 * one is running.
 */
#include "platform/gtk/GtkPlatform.h"

#include <gtk/gtk.h>

#include "base/Favorites.h"
#include "platform/gtk/GdkPixbufDecoder.h"
#include "platform/gtk/GstSoundPlayer.h"
#include "platform/gtk/GtkBrowser.h"
#include "platform/gtk/GtkEdit.h"
#include "platform/gtk/GtkImageControl.h"
#include "platform/gtk/GtkLabel.h"
#include "platform/gtk/GtkSkinWindow.h"
#include "platform/gtk/GtkTimer.h"
#include "platform/gtk/GtkWebPanel.h"
#include "platform/posix/IniSettingsStore.h"
#include "platform/posix/PosixShell.h"

namespace ambrelet::gtk {
namespace {

// Dialogs belong to the window the user works in.
GtkWindow* ActiveWindow() {
  // The caller owns the list and frees it below; the windows in it are not reffed by it.
  GList* windows = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* item = windows; item; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    // An active window overrides any earlier choice. Until one is found, the first visible plain
    // top-level is kept, which passes over popups and hidden windows. The result is nullptr when
    // no window qualifies.
    if (gtk_window_is_active(window)) found = window;
    if (!found && gtk_widget_get_visible(GTK_WIDGET(window)) &&
        gtk_window_get_window_type(window) == GTK_WINDOW_TOPLEVEL)
      found = window;
  }
  g_list_free(windows);
  return found;
}

}  // namespace

GtkPlatform::GtkPlatform()
    : shell_(std::make_unique<PosixShell>()),
      settings_(std::make_unique<IniSettingsStore>()),
      decoder_(std::make_unique<GdkPixbufDecoder>()),
      dialogs_(&ActiveWindow) {
}

GtkPlatform::~GtkPlatform() = default;

std::unique_ptr<IWindow> GtkPlatform::CreateWindow() {
  return std::make_unique<GtkSkinWindow>();
}

std::unique_ptr<IImageControl> GtkPlatform::CreateImageControl() {
  return std::make_unique<GtkImageControl>();
}

std::unique_ptr<ILabelControl> GtkPlatform::CreateLabel() { return std::make_unique<GtkLabel>(); }

std::unique_ptr<IEditControl> GtkPlatform::CreateEdit(EditKind kind) { return std::make_unique<GtkEdit>(kind); }

// The home and search pages are the user's settings; a fresh user gets an
// empty page rather than an address on the network.
static BrowserServices ServicesOf(IPlatform& platform) {
  BrowserServices services;
  // These lambdas hold the platform by reference, so they must not outlive it. A setting that is
  // absent yields about:blank.
  services.home_page = [&platform] {
    return platform.Settings().Read("Browser", "HomePage").value_or("about:blank");
  };
  services.search_page = [&platform] {
    return platform.Settings().Read("Browser", "SearchPage").value_or("about:blank");
  };
  services.open_external = [&platform](const std::string& url) { platform.Shell().OpenDefault(url); };
  return services;
}

std::unique_ptr<IBrowser> GtkPlatform::CreateBrowser() { return std::make_unique<GtkBrowser>(ServicesOf(*this)); }

std::unique_ptr<IWebPanel> GtkPlatform::CreateWebPanel(IWindow& host) {
  auto panel = std::make_unique<GtkWebPanel>(ServicesOf(*this), FavoritesFolder());
  // The panel is anchored on all four sides of the host before it is put into the host.
  panel->SetAnchors(kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom);
  panel->SetParent(&host);
  return panel;
}

std::unique_ptr<ITimer> GtkPlatform::CreateTimer() { return std::make_unique<GtkTimer>(); }

std::unique_ptr<ISoundPlayer> GtkPlatform::CreateSoundPlayer() { return std::make_unique<GstSoundPlayer>(); }

void GtkPlatform::Quit() {
  quit_requested_ = true;
  // Before the main loop has started, only the flag is set, and QuitRequested reports it.
  if (gtk_main_level() > 0) gtk_main_quit();
}

void GtkPlatform::MinimizeApplication() {
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    // Only visible plain top-levels are iconified; popups and hidden windows are left as they are.
    if (gtk_widget_get_visible(GTK_WIDGET(window)) && gtk_window_get_window_type(window) == GTK_WINDOW_TOPLEVEL)
      gtk_window_iconify(window);
  }
  g_list_free(windows);
}

}  // namespace ambrelet::gtk
