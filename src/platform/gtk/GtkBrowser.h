#pragma once
// The browser port on a WebKitWebView. The view sits in a box of its own so
// that a page's new window can swap in a view related to its opener.

#include <webkit2/webkit2.h>

#include <functional>
#include <set>
#include <string>

#include "platform/gtk/BrowserDialogs.h"
#include "platform/gtk/GRef.h"
#include "platform/gtk/GtkBridgeEndpoint.h"
#include "platform/gtk/GtkControl.h"
#include "platform/ports/IBrowser.h"

namespace ambrelet::gtk {

// What a browser needs from the rest of the platform.
struct BrowserServices {
  // The home and search pages; empty means "about:blank".
  std::function<std::string()> home_page;
  std::function<std::string()> search_page;
  // A page that leaves the application opens here (the system browser).
  std::function<void(const std::string&)> open_external;
};

class GtkBrowser : public GtkControl<IBrowser> {
 public:
  explicit GtkBrowser(BrowserServices services = {});
  ~GtkBrowser() override;
  // Labels and views placed on this control lie on an overlay above it.
  GtkWidget* ChildContainer() const override { return OverlayContainer(); }

  void SetEventHandler(IBrowserEvents* events) override { events_ = events; }
  // The view itself carries the name too: its page's tree hangs below it.
  void SetAccessible(AccessibleRole role, const std::string& name) override {
    GtkControl::SetAccessible(role, name);
    SetAccessibleOf(GTK_WIDGET(view_.get()), role, name);
  }
  void SetExternalHandler(IExternalHandler* handler) override { bridge_.SetHandler(handler); }

  void Navigate(const std::string& url) override;
  void GoBack() override;
  void GoForward() override;
  void GoHome() override;
  void GoSearch() override;
  void Stop() override;
  void Refresh() override;
  std::string LocationURL() const override;

  void ExecDocumentCommand(DocumentCommand command, bool prompt) override;
  ZoomRange GetZoomRange() const override { return {0, 4}; }
  void SetZoom(int level) override;

  void SetUserAgent(const std::string& agent) override;
  void SetRegisterAsBrowser(bool registered) override { registered_ = registered; }
  void SetScrollBars(bool shown) override;
  void SetAnnounceNewWindows(bool announce) override { announce_ = announce; }
  void SetPrintHeaderFooter(const std::string& header, const std::string& footer) override;

  WebKitWebView* View() const { return view_.get(); }
  // The printer settings prints without a prompt use; the print dialog
  // replaces them with what the user chose there.
  void SetPrintSettings(GtkPrintSettings* settings) { print_settings_ = GRef<GtkPrintSettings>::Ref(settings); }
  // The text the address "text" opens: file paths become file: addresses
  // (matching names ignoring case when the exact path does not exist),
  // bare host names get "http://".
  static std::string AddressFor(const std::string& text);

 private:
  void CreateView(WebKitWebView* related);
  void ConnectSignals();
  void InstallUserContent();
  WebKitWebView* AdoptRelatedView(WebKitWebView* opener);
  GtkWindow* TopWindow() const;
  void Print(bool prompt);
  void ReportHistoryState();
  // The page has no title: its address stands for it, once the load has
  // finished and the page has said so (both, in either order).
  void ReportAddressAsTitle();
  void AskForTitleByScript(WebKitWebView* view);

  // Signal handlers, named after their signals.
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
  gboolean DecideResponse(WebKitPolicyDecision* decision);
  static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer);
  static void OnReadyToShow(WebKitWebView*, gpointer);
  static void OnClose(WebKitWebView*, gpointer);
  static void OnNotifyTitle(GObject*, GParamSpec*, gpointer);
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer);
  static void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer);
  static void OnMouseTargetChanged(WebKitWebView*, WebKitHitTestResult*, guint, gpointer);
  static void OnBackForwardChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer);
  static gboolean OnEnterFullscreen(WebKitWebView*, gpointer);
  static gboolean OnLeaveFullscreen(WebKitWebView*, gpointer);
  static void OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer);

  BrowserServices services_;
  IBrowserEvents* events_ = nullptr;
  // window.external of this browser's pages.
  PageBridge bridge_;
  // Cancelled when the browser goes, so no late answer reaches it.
  GRef<GCancellable> pending_;
  GRef<WebKitWebView> view_;
  GRef<WebKitUserContentManager> content_;
  GRef<WebKitSettings> settings_;
  GRef<WebKitPrintOperation> print_;
  GRef<GtkPrintSettings> print_settings_;
  GRef<GtkPageSetup> page_setup_;
  std::string header_, footer_;
  // The window features of the window.open call that comes next.
  std::string pending_features_;
  bool have_pending_features_ = false;
  // What the page of this view asked for when it was opened as a new window.
  std::string opened_features_;
  bool opened_by_script_ = false;
  bool scroll_bars_ = true;
  bool registered_ = true;
  bool announce_ = true;
  bool can_back_ = false;
  bool can_forward_ = false;
  std::string last_title_;
  // Of the page shown: its load has finished; its script said it has no
  // title (the script runs where scripts are on).
  bool load_finished_ = false;
  bool said_untitled_ = false;
  std::string last_hover_;
  // Navigate was called and its decision has not come yet.
  bool own_navigation_pending_ = false;
  // Addresses of navigations let through whose frame is not known yet.
  std::set<std::string> undecided_;
  // The page was loaded again after its process died; a second death
  // shows the error page.
  bool crash_reloaded_ = false;
  std::string crashed_address_;
  bool error_page_shown_ = false;
  // Declared last, so it closes before the view goes.
  FindDialog find_dialog_;
};

}  // namespace ambrelet::gtk
