#include "platform/gtk/GtkBrowser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <sstream>
#include <utility>
#include <vector>

#include "base/FileLookup.h"
#include "base/FileUtil.h"
#include "base/ProgramText.h"
#include "base/Text.h"
#include "base/WebAddress.h"
#include "platform/gtk/BrowserDialogs.h"
#include "platform/gtk/GtkAutomation.h"
#include "platform/gtk/GtkFileFilter.h"
#include "platform/gtk/GtkWebContext.h"

namespace ambrelet::gtk {

// PageScript.js and BridgeWorld.js, compiled in at build time.
extern const char kPageScript[];
extern const char kBridgeWorldScript[];

namespace {

constexpr const char* kMessageHandler = "ambrelet";
// The script world of BridgeWorld.js, the only one where the host's
// message handler exists.
constexpr const char* kBridgeWorld = "ambrelet";
// Level 2 is the normal size.
constexpr std::array<double, 5> kZoomFactors{0.5, 0.75, 1.0, 1.25, 1.5};

constexpr const char* kNoScrollBars =
    "::-webkit-scrollbar { display: none !important; width: 0 !important; height: 0 !important; }";

struct WindowFeatures {
  bool toolbar = true;
  bool fullscreen = false;
  int left = -1, top = -1, width = -1, height = -1;
};

// window.open's features: with none given the window gets tool bars; a
// list that leaves "toolbar" out means none.
WindowFeatures ParseFeatures(const std::string& text) {
  WindowFeatures features;
  if (Trim(text).empty()) return features;
  features.toolbar = false;
  std::stringstream items(text);
  std::string item;
  while (std::getline(items, item, ',')) {
    auto eq = item.find('=');
    std::string key = LowerName(Trim(item.substr(0, eq)));
    std::string value = eq == std::string::npos ? "yes" : LowerName(Trim(item.substr(eq + 1)));
    bool on = value.empty() || value == "yes" || value == "1" || value == "true";
    int number = -1;
    if (!value.empty() && (std::isdigit(static_cast<unsigned char>(value[0])) || value[0] == '-'))
      number = static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
    if (key == "toolbar") features.toolbar = on;
    else if (key == "fullscreen") features.fullscreen = on;
    else if (key == "left" || key == "screenx") features.left = number;
    else if (key == "top" || key == "screeny") features.top = number;
    else if (key == "width" || key == "innerwidth") features.width = number;
    else if (key == "height" || key == "innerheight") features.height = number;
  }
  return features;
}

std::string JsString(JSCValue* object, const char* name) {
  GRef<JSCValue> value = GRef<JSCValue>::Adopt(jsc_value_object_get_property(object, name));
  if (!value || !jsc_value_is_string(value.get())) return {};
  GChars text(jsc_value_to_string(value.get()));
  return text.str();
}

int JsInt(JSCValue* object, const char* name) {
  GRef<JSCValue> value = GRef<JSCValue>::Adopt(jsc_value_object_get_property(object, name));
  if (!value || !jsc_value_is_number(value.get())) return 0;
  return jsc_value_to_int32(value.get());
}

}  // namespace

GtkBrowser::GtkBrowser(BrowserServices services)
    : GtkControl<IBrowser>(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)),
      services_(std::move(services)),
      find_dialog_([this] { return view_.get(); }) {
  pending_ = GRef<GCancellable>::Adopt(g_cancellable_new());
  content_ = GRef<WebKitUserContentManager>::Adopt(webkit_user_content_manager_new());
  webkit_user_content_manager_register_script_message_handler_in_world(content_.get(), kMessageHandler, kBridgeWorld);
  g_signal_connect(content_.get(), "script-message-received::ambrelet", G_CALLBACK(&GtkBrowser::OnScriptMessage),
                   this);
  settings_ = GRef<WebKitSettings>::Adopt(webkit_settings_new());
  webkit_settings_set_javascript_can_open_windows_automatically(settings_.get(), TRUE);
  webkit_settings_set_allow_file_access_from_file_urls(settings_.get(), TRUE);
  FollowPagePolicy(settings_.get());
  InstallUserContent();
  CreateView(nullptr);
}

GtkBrowser::~GtkBrowser() {
  g_cancellable_cancel(pending_.get());
  if (view_) {
    g_signal_handlers_disconnect_by_data(view_.get(), this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(view_.get()), this);
    bridge_.Attach(nullptr);
  }
  g_signal_handlers_disconnect_by_data(content_.get(), this);
}

namespace {
// Every view of the application shares one web process: the pages are all
// the application's own, and a process per view would double the memory
// of a project with an additional web view. Views are related to a living
// one, which keeps them in its process.
WebKitWebView* g_process_peer = nullptr;
// Set while a page's new window is being decided. A view made then (by a
// further host) is replaced at once by one related to the opener. When that
// short-lived view was related to the shared process as well, WebKitGTK
// 2.50 aborted (an empty optional of window features), so it gets a process
// of its own; the view that replaces it shares the opener's.
bool g_deciding_new_window = false;

void ForgetPeer(gpointer, GObject* gone) {
  if (reinterpret_cast<GObject*>(g_process_peer) == gone) g_process_peer = nullptr;
}
}  // namespace

void GtkBrowser::CreateView(WebKitWebView* related) {
  if (view_) {
    g_signal_handlers_disconnect_by_data(view_.get(), this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(view_.get()), this);
    bridge_.Attach(nullptr);
    gtk_widget_destroy(GTK_WIDGET(view_.get()));
    view_.reset();
  }
  if (!related && !g_deciding_new_window) related = g_process_peer;
  // A driver can take only views made under its control; a related view
  // takes that from the view it is related to (WebKitGTK refuses the
  // property beside related-view).
  const gboolean automation = AutomationEnabled();
  GObject* object = G_OBJECT(related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content_.get(), "settings",
                                           settings_.get(), "related-view", related, nullptr)
                            : g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content_.get(),
                                           "settings", settings_.get(), "is-controlled-by-automation", automation,
                                           nullptr));
  view_ = GRef<WebKitWebView>::Ref(WEBKIT_WEB_VIEW(object));
  OfferToAutomation(view_.get());
  if (!g_process_peer && !g_deciding_new_window) {
    g_process_peer = view_.get();
    g_object_weak_ref(object, &ForgetPeer, nullptr);
  }
  bridge_.Attach(view_.get());
  gtk_box_pack_start(GTK_BOX(Root()), GTK_WIDGET(view_.get()), TRUE, TRUE, 0);
  gtk_widget_show(GTK_WIDGET(view_.get()));
  can_back_ = can_forward_ = false;
  undecided_.clear();
  last_title_.clear();
  ConnectSignals();
  SetZoom(2);
}

void GtkBrowser::ConnectSignals() {
  WebKitWebView* view = view_.get();
  g_signal_connect(view, "decide-policy", G_CALLBACK(&GtkBrowser::OnDecidePolicy), this);
  g_signal_connect(view, "create", G_CALLBACK(&GtkBrowser::OnCreate), this);
  g_signal_connect(view, "ready-to-show", G_CALLBACK(&GtkBrowser::OnReadyToShow), this);
  g_signal_connect(view, "close", G_CALLBACK(&GtkBrowser::OnClose), this);
  g_signal_connect(view, "notify::title", G_CALLBACK(&GtkBrowser::OnNotifyTitle), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(&GtkBrowser::OnLoadChanged), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(&GtkBrowser::OnWebProcessTerminated), this);
  g_signal_connect(view, "mouse-target-changed", G_CALLBACK(&GtkBrowser::OnMouseTargetChanged), this);
  g_signal_connect(view, "enter-fullscreen", G_CALLBACK(&GtkBrowser::OnEnterFullscreen), this);
  g_signal_connect(view, "leave-fullscreen", G_CALLBACK(&GtkBrowser::OnLeaveFullscreen), this);
  g_signal_connect(webkit_web_view_get_back_forward_list(view), "changed",
                   G_CALLBACK(&GtkBrowser::OnBackForwardChanged), this);
  WatchPermissionRequests(view);
}

namespace {
// The manager takes its own reference (transfer none): ours is given back
// at once, or every view and every scroll-bar change would leak one.
void AddScript(WebKitUserContentManager* content, WebKitUserScript* script) {
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

void AddStyleSheet(WebKitUserContentManager* content, WebKitUserStyleSheet* sheet) {
  webkit_user_content_manager_add_style_sheet(content, sheet);
  webkit_user_style_sheet_unref(sheet);
}
}  // namespace

void GtkBrowser::InstallUserContent() {
  webkit_user_content_manager_remove_all_scripts(content_.get());
  webkit_user_content_manager_remove_all_style_sheets(content_.get());
  AddScript(content_.get(), webkit_user_script_new(kPageScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  AddScript(content_.get(),
            webkit_user_script_new_for_world(kBridgeWorldScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, nullptr, nullptr));
  if (!scroll_bars_) {
    AddStyleSheet(content_.get(), webkit_user_style_sheet_new(kNoScrollBars, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                              WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr));
  }
}

WebKitWebView* GtkBrowser::AdoptRelatedView(WebKitWebView* opener) {
  CreateView(opener);
  opened_by_script_ = true;
  return view_.get();
}

std::string GtkBrowser::AddressFor(const std::string& text) {
  std::string trimmed = Trim(text);
  if (trimmed.empty()) return "about:blank";
  if (HasScheme(trimmed)) {
    // "file://<_currentdir_>/..." in a folder whose path holds '#', '?'
    // or '%'.
    return LocalFileAddress(trimmed, [](const std::string& path) { return PathExists(path); });
  }
  if (trimmed[0] == '/' || trimmed[0] == '\\') {
    std::string path = trimmed;
    std::string fragment;
    // A fragment or query after an existing file stays an address part.
    auto mark = path.find_first_of("#?");
    if (mark != std::string::npos && !PathExists(ResolveLocalPath(path))) {
      fragment = path.substr(mark);
      path = path.substr(0, mark);
    }
    GChars uri(g_filename_to_uri(ResolveLocalPath(path).c_str(), nullptr, nullptr));
    return uri.get() ? uri.str() + fragment : trimmed;
  }
  return "http://" + trimmed;
}

void GtkBrowser::Navigate(const std::string& url) {
  std::string trimmed = Trim(url);
  if (g_ascii_strncasecmp(trimmed.c_str(), "javascript:", 11) == 0) {
    std::string code = trimmed.substr(11);
    webkit_web_view_evaluate_javascript(view_.get(), code.c_str(), static_cast<gssize>(code.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
    return;
  }
  std::string address = AddressFor(url);
  if (!files_ready_) {
    // The rules that keep pages to their folder are still compiling; the
    // first address waits for them.
    deferred_address_ = address;
    return;
  }
  own_navigation_pending_ = true;
  crash_reloaded_ = false;
  webkit_web_view_load_uri(view_.get(), address.c_str());
}

void GtkBrowser::SetFileFolder(const std::string& folder) {
  file_folder_ = folder;
  files_ready_ = false;
  GCancellable* alive = pending_.get();
  g_object_ref(alive);
  RequestFileFilter(folder, [this, alive](WebKitUserContentFilter* filter) {
    const bool gone = g_cancellable_is_cancelled(alive);
    g_object_unref(alive);
    if (gone) return;
    if (filter) webkit_user_content_manager_add_filter(content_.get(), filter);
    else files_refused_ = true;
    files_ready_ = true;
    if (!deferred_address_.empty()) Navigate(std::exchange(deferred_address_, {}));
  });
}

// A history step we were asked for is the view's own as well; a page
// restored from the page cache gets no response decision.
void GtkBrowser::GoBack() {
  if (!webkit_web_view_can_go_back(view_.get())) return;
  own_navigation_pending_ = true;
  webkit_web_view_go_back(view_.get());
}
void GtkBrowser::GoForward() {
  if (!webkit_web_view_can_go_forward(view_.get())) return;
  own_navigation_pending_ = true;
  webkit_web_view_go_forward(view_.get());
}
void GtkBrowser::GoHome() {
  std::string home = services_.home_page ? services_.home_page() : std::string();
  Navigate(Trim(home).empty() ? "about:blank" : home);
}
void GtkBrowser::GoSearch() {
  std::string search = services_.search_page ? services_.search_page() : std::string();
  Navigate(Trim(search).empty() ? "about:blank" : search);
}
void GtkBrowser::Stop() { webkit_web_view_stop_loading(view_.get()); }
void GtkBrowser::Refresh() { webkit_web_view_reload(view_.get()); }

std::string GtkBrowser::LocationURL() const {
  const char* uri = webkit_web_view_get_uri(view_.get());
  return uri ? uri : "";
}

void GtkBrowser::SetZoom(int level) {
  level = std::clamp(level, 0, static_cast<int>(kZoomFactors.size()) - 1);
  webkit_web_view_set_zoom_level(view_.get(), kZoomFactors[static_cast<size_t>(level)]);
}

void GtkBrowser::SetUserAgent(const std::string& agent) {
  webkit_settings_set_user_agent(settings_.get(), agent.empty() ? nullptr : agent.c_str());
}

void GtkBrowser::SetScrollBars(bool shown) {
  if (shown == scroll_bars_) return;
  scroll_bars_ = shown;
  InstallUserContent();
}

void GtkBrowser::SetPrintHeaderFooter(const std::string& header, const std::string& footer) {
  header_ = header;
  footer_ = footer;
}

GtkWindow* GtkBrowser::TopWindow() const {
  GtkWidget* top = gtk_widget_get_toplevel(Root());
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

void GtkBrowser::ExecDocumentCommand(DocumentCommand command, bool prompt) {
  // A page's call waits in the web process that every view shares until it
  // is answered: a modal dialog opened inside the call would freeze every
  // view for the dialog's life. Such a dialog opens once the call has been
  // answered.
  const bool modal = command == DocumentCommand::SaveAs || command == DocumentCommand::PageSetup ||
                     command == DocumentCommand::Properties || command == DocumentCommand::Options ||
                     (command == DocumentCommand::Print && prompt);
  if (modal && PageBridge::Answering()) {
    struct Later {
      GtkBrowser* self;
      GRef<GCancellable> alive;
      DocumentCommand command;
      bool prompt;
    };
    auto* later = new Later{this, GRef<GCancellable>::Ref(pending_.get()), command, prompt};
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* later = static_cast<Later*>(data);
          if (!g_cancellable_is_cancelled(later->alive.get())) later->self->ExecDocumentCommand(later->command, later->prompt);
          return G_SOURCE_REMOVE;
        },
        later, [](gpointer data) { delete static_cast<Later*>(data); });
    return;
  }
  switch (command) {
    case DocumentCommand::Print:
      Print(prompt);
      break;
    case DocumentCommand::PageSetup: {
      GtkPageSetup* setup = gtk_print_run_page_setup_dialog(TopWindow(), page_setup_.get(), nullptr);
      page_setup_ = GRef<GtkPageSetup>::Adopt(setup);
      break;
    }
    case DocumentCommand::SaveAs:
      ShowSaveAsDialog(TopWindow(), view_.get(), last_title_);
      break;
    case DocumentCommand::Properties:
      ShowPropertiesDialog(TopWindow(), view_.get());
      break;
    case DocumentCommand::Copy:
      webkit_web_view_execute_editing_command(view_.get(), WEBKIT_EDITING_COMMAND_COPY);
      break;
    case DocumentCommand::SelectAll:
      webkit_web_view_execute_editing_command(view_.get(), WEBKIT_EDITING_COMMAND_SELECT_ALL);
      break;
    case DocumentCommand::Find:
      find_dialog_.Show(TopWindow());
      break;
    case DocumentCommand::Options:
      ShowOptionsDialog(TopWindow(), settings_.get());
      break;
  }
}

void GtkBrowser::Print(bool prompt) {
  print_ = GRef<WebKitPrintOperation>::Adopt(webkit_print_operation_new(view_.get()));
  if (page_setup_) webkit_print_operation_set_page_setup(print_.get(), page_setup_.get());
  if (print_settings_) webkit_print_operation_set_print_settings(print_.get(), print_settings_.get());
  g_signal_connect(print_.get(), "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer) {
                     g_warning("Printing failed: %s", error ? error->message : "unknown error");
                   }),
                   nullptr);
  if (prompt) {
    if (webkit_print_operation_run_dialog(print_.get(), TopWindow()) == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT)
      print_settings_ = GRef<GtkPrintSettings>::Ref(webkit_print_operation_get_print_settings(print_.get()));
  } else {
    webkit_print_operation_print(print_.get());
  }
}

void GtkBrowser::ReportHistoryState() {
  bool back = webkit_web_view_can_go_back(view_.get());
  bool forward = webkit_web_view_can_go_forward(view_.get());
  if (forward != can_forward_) {
    can_forward_ = forward;
    if (events_) events_->OnCommandStateChange(*this, HistoryCommand::Forward, forward);
  }
  if (back != can_back_) {
    can_back_ = back;
    if (events_) events_->OnCommandStateChange(*this, HistoryCommand::Back, back);
  }
}

// --- signal handlers ---

gboolean GtkBrowser::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer self_ptr) {
  auto* self = static_cast<GtkBrowser*>(self_ptr);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return self->events_ ? self->DecideResponse(decision) : FALSE;
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string address = uri ? uri : "";
  if (!self->MayOpenFile(address)) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (!self->events_) return FALSE;
  // The engine does not say at this point which frame a navigation is for.
  // The first decision after we were asked to open an address is the view's
  // own (the engine may have normalised that address, so it is not
  // compared); any other is undecided until its response tells whether it
  // is the main frame's.
  const bool own = std::exchange(self->own_navigation_pending_, false);
  if (own) self->undecided_.clear();
  bool cancel = false;
  self->events_->OnBeforeNavigate(*self, address, own ? "" : kUndecidedFrame, cancel);
  if (cancel) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (!own) self->undecided_.insert(address);
  return FALSE;
}

// A file opens in any frame only when it really lies in the view's folder:
// the rule list sees addresses only, this also sees where links lead.
bool GtkBrowser::MayOpenFile(const std::string& address) const {
  if (SchemeOf(address) != "file" || (file_folder_.empty() && !files_refused_)) return true;
  if (!files_refused_ && IsFileInFolder(address, file_folder_)) return true;
  g_message("%s was not opened: only files in the application's folder open in its views", address.c_str());
  return false;
}

// The main frame's response to a navigation that was undecided: now it is
// known to be the view's own.
gboolean GtkBrowser::DecideResponse(WebKitPolicyDecision* decision) {
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
  const std::string address = uri ? uri : "";
  if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) {
    undecided_.erase(address);  // a frame's: nothing more to decide
    return FALSE;
  }
  if (undecided_.erase(address) == 0) return FALSE;
  undecided_.clear();
  bool cancel = false;
  events_->OnOwnNavigation(*this, address, cancel);
  if (!cancel) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* GtkBrowser::OnCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer self_ptr) {
  auto* self = static_cast<GtkBrowser*>(self_ptr);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string address = uri ? uri : "";
  std::string features = self->have_pending_features_ ? self->pending_features_ : std::string();
  self->have_pending_features_ = false;
  self->pending_features_.clear();
  IBrowser* target = nullptr;
  bool cancel = false;
  if (self->events_) {
    g_deciding_new_window = true;
    self->events_->OnNewWindow(*self, address, target, cancel);
    g_deciding_new_window = false;
  }
  if (cancel) return nullptr;
  if (!target) {
    // Only web addresses leave for the default browser: a page must not
    // hand a file, a share or another program's scheme to the desktop.
    const std::string scheme = LowerName(address.substr(0, address.find(':')));
    if (scheme != "http" && scheme != "https") {
      g_message("A page's new window for %s was refused: only http and https addresses open in the default browser",
                address.c_str());
    } else if (self->services_.open_external) {
      self->services_.open_external(address);
    }
    return nullptr;
  }
  if (target == self) {
    self->Navigate(address);
    return nullptr;
  }
  auto* other = dynamic_cast<GtkBrowser*>(target);
  if (!other) return nullptr;
  WebKitWebView* adopted = other->AdoptRelatedView(view);
  other->opened_features_ = features;
  return GTK_WIDGET(adopted);
}

// A page opened as a new window tells what it wants from its window.
void GtkBrowser::OnReadyToShow(WebKitWebView* view, gpointer self_ptr) {
  auto* self = static_cast<GtkBrowser*>(self_ptr);
  if (!self->events_ || !self->opened_by_script_) return;
  WindowFeatures features = ParseFeatures(self->opened_features_);
  WebKitWindowProperties* properties = webkit_web_view_get_window_properties(view);
  bool fullscreen = features.fullscreen || webkit_window_properties_get_fullscreen(properties);
  IBrowserEvents* events = self->events_;
  events->OnToolBar(*self, features.toolbar);
  if (fullscreen) events->OnFullScreen(*self, true);
  if (features.left >= 0) events->OnWindowSetLeft(*self, features.left);
  if (features.top >= 0) events->OnWindowSetTop(*self, features.top);
  if (features.width > 0) events->OnWindowSetWidth(*self, features.width);
  if (features.height > 0) events->OnWindowSetHeight(*self, features.height);
}

void GtkBrowser::OnClose(WebKitWebView*, gpointer self_ptr) {
  auto* self = static_cast<GtkBrowser*>(self_ptr);
  bool cancel = false;
  if (self->events_) self->events_->OnWindowClosing(*self, cancel);
}

void GtkBrowser::OnNotifyTitle(GObject*, GParamSpec*, gpointer self_ptr) {
  auto* self = static_cast<GtkBrowser*>(self_ptr);
  const char* title = webkit_web_view_get_title(self->view_.get());
  // While a new page loads the engine clears the title first; a page
  // without a title is reported by its address when it has finished.
  if (!title || !*title || self->last_title_ == title) return;
  self->last_title_ = title;
  if (self->events_) self->events_->OnTitleChange(*self, self->last_title_);
}

void GtkBrowser::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self_ptr) {
  auto* self = static_cast<GtkBrowser*>(self_ptr);
  std::string address = self->LocationURL();
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      self->last_title_.clear();
      self->load_finished_ = false;
      break;
    case WEBKIT_LOAD_COMMITTED:
      // What the page shown before said about its title is past.
      self->load_finished_ = self->said_untitled_ = false;
      self->bridge_.OnCommitted(address);
      // Another page shows: a later death of the process is a new story.
      if (address != self->crashed_address_) self->crash_reloaded_ = self->error_page_shown_ = false;
      if (self->events_) self->events_->OnNavigateComplete(*self, address);
      break;
    case WEBKIT_LOAD_FINISHED: {
      if (self->events_) self->events_->OnDocumentComplete(*self, address);
      // The title can arrive after the load has finished. The page script
      // tells a page without one from its load event; evaluating a script
      // here instead made both processes keep script state (about 2 MB
      // over three views), so that is left to views with scripts off.
      self->load_finished_ = true;
      if (webkit_settings_get_enable_javascript(self->settings_.get())) {
        self->ReportAddressAsTitle();
      } else {
        self->AskForTitleByScript(view);
      }
      break;
    }
    default:
      break;
  }
}

void GtkBrowser::ReportAddressAsTitle() {
  if (!load_finished_ || !said_untitled_) return;
  load_finished_ = said_untitled_ = false;
  const char* title = webkit_web_view_get_title(view_.get());
  std::string address = LocationURL();
  if ((title && *title) || last_title_ == address || address.empty()) return;
  last_title_ = address;
  if (events_) events_->OnTitleChange(*this, address);
}

// A script's answer comes after the title, so only then is a page known
// to have none.
void GtkBrowser::AskForTitleByScript(WebKitWebView* view) {
  webkit_web_view_evaluate_javascript(
      view, "document.title", -1, nullptr, nullptr, pending_.get(),
      [](GObject* source, GAsyncResult* result, gpointer self_ptr) {
        GErrorHolder error;
        GRef<JSCValue> value = GRef<JSCValue>::Adopt(
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, error.out()));
        if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
        auto* self = static_cast<GtkBrowser*>(self_ptr);
        // The script's own answer decides: the title property's
        // notification may still be on its way from the web process.
        if (value && jsc_value_is_string(value.get())) {
          GChars answer(jsc_value_to_string(value.get()));
          if (answer.get() && *answer.get()) return;
        }
        self->said_untitled_ = true;
        self->ReportAddressAsTitle();
      },
      this);
}

// The page's process died (a crash, or the memory limit): the page is
// loaded again once; when that dies as well, a small page says so and
// offers to try again, instead of a blank view for the rest of the run.
void GtkBrowser::OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                        gpointer self_ptr) {
  auto* self = static_cast<GtkBrowser*>(self_ptr);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  const char* current = webkit_web_view_get_uri(view);
  std::string address = current ? current : "";
  g_message("The web process of %s ended (%s)", address.c_str(),
            reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "memory limit");
  if (!self->crash_reloaded_ || address != self->crashed_address_) {
    self->crash_reloaded_ = true;
    self->crashed_address_ = address;
    webkit_web_view_reload(view);
    return;
  }
  self->crash_reloaded_ = false;
  GChars safe(g_markup_escape_text(address.c_str(), -1));
  std::string page =
      "<!DOCTYPE html><html><head><title>Page stopped</title></head><body style='font: 14px sans-serif; margin: 2em'>"
      "<h1 style='font-size: 18px'>This page stopped working.</h1><p>" + safe.str() + "</p>"
      // A link to the page's own address does nothing here, and reloading
      // loads about:blank: the page asks us to open the address again.
      "<p><a id='retry' href='" + safe.str() + "' onclick='document.dispatchEvent(new CustomEvent(\"ambrelet-window\", "
      "{detail: {op: \"retry\"}})); return false'>Try again</a></p>"
      "</body></html>";
  self->error_page_shown_ = true;
  webkit_web_view_load_alternate_html(view, page.c_str(), address.c_str(), nullptr);
}

void GtkBrowser::OnMouseTargetChanged(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer self_ptr) {
  auto* self = static_cast<GtkBrowser*>(self_ptr);
  const char* link = webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
  std::string text = link ? link : "";
  if (text == self->last_hover_) return;
  self->last_hover_ = text;
  if (self->events_) self->events_->OnStatusTextChange(*self, text);
}

void GtkBrowser::OnBackForwardChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer,
                                      gpointer self_ptr) {
  static_cast<GtkBrowser*>(self_ptr)->ReportHistoryState();
}

// The host decides what full screen means (it maximises its window), so
// the engine's own full-screen mode is refused.
gboolean GtkBrowser::OnEnterFullscreen(WebKitWebView*, gpointer self_ptr) {
  auto* self = static_cast<GtkBrowser*>(self_ptr);
  if (self->events_) self->events_->OnFullScreen(*self, true);
  return TRUE;
}

gboolean GtkBrowser::OnLeaveFullscreen(WebKitWebView*, gpointer self_ptr) {
  auto* self = static_cast<GtkBrowser*>(self_ptr);
  if (self->events_) self->events_->OnFullScreen(*self, false);
  return TRUE;
}

void GtkBrowser::OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self_ptr) {
  auto* self = static_cast<GtkBrowser*>(self_ptr);
  JSCValue* message = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_object(message)) return;
  std::string op = JsString(message, "op");
  if (op == "retry") {
    // Only the error page of a dead process asks this.
    if (std::exchange(self->error_page_shown_, false)) self->Navigate(self->crashed_address_);
    return;
  }
  if (op == "untitled") {
    self->said_untitled_ = true;
    self->ReportAddressAsTitle();
    return;
  }
  if (op == "command") {
    self->bridge_.AnswerMessage(JsString(message, "secret"), JsString(message, "text"));
    return;
  }
  if (op == "open") {
    self->pending_features_ = JsString(message, "features");
    self->have_pending_features_ = true;
    return;
  }
  if (!self->events_) return;
  if (op == "status") {
    self->events_->OnStatusTextChange(*self, JsString(message, "text"));
  } else if (op == "close") {
    bool cancel = false;
    self->events_->OnWindowClosing(*self, cancel);
  } else if (op == "move") {
    self->events_->OnWindowSetLeft(*self, JsInt(message, "x"));
    self->events_->OnWindowSetTop(*self, JsInt(message, "y"));
  } else if (op == "size") {
    self->events_->OnWindowSetWidth(*self, JsInt(message, "w"));
    self->events_->OnWindowSetHeight(*self, JsInt(message, "h"));
  }
}

}  // namespace ambrelet::gtk
