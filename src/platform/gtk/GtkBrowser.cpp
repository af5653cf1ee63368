#include "platform/gtk/GtkBrowser.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <sstream>
#include <vector>

#include "base/FileLookup.h"

namespace ambrelet::gtk {
namespace {

constexpr const char* kMessageHandler = "ambrelet";
constexpr const char* kBridgeScheme = "ambrelet-bridge";
constexpr const char* kOwnerKey = "ambrelet-browser";
// Level 2 is the normal size.
constexpr std::array<double, 5> kZoomFactors{0.5, 0.75, 1.0, 1.25, 1.5};

// Runs in the top frame of every page before the page's own scripts.
// WebKit keeps window.status to itself, only lets script-opened windows
// close or resize themselves, and resizes the whole top-level window when
// it does; the page's requests are taken here and handed to the host.
constexpr const char* kPageScript = R"JS((function () {
  var post = function (m) {
    try { window.webkit.messageHandlers.ambrelet.postMessage(m); } catch (e) {}
  };
  var status = '';
  try {
    Object.defineProperty(window, 'status', {
      configurable: true,
      get: function () { return status; },
      set: function (v) { status = String(v); post({op: 'status', text: status}); }
    });
  } catch (e) {}
  window.close = function () { post({op: 'close'}); };
  window.moveTo = function (x, y) { post({op: 'move', x: Math.round(x), y: Math.round(y)}); };
  window.moveBy = function (dx, dy) {
    post({op: 'move', x: Math.round(window.screenX + dx), y: Math.round(window.screenY + dy)});
  };
  window.resizeTo = function (w, h) { post({op: 'size', w: Math.round(w), h: Math.round(h)}); };
  window.resizeBy = function (dw, dh) {
    post({op: 'size', w: Math.round(window.innerWidth + dw), h: Math.round(window.innerHeight + dh)});
  };
  var open = window.open;
  window.open = function (url, name, features) {
    post({op: 'open', features: features === undefined || features === null ? '' : String(features)});
    return open.apply(window, arguments);
  };
  var call = function (kind, text) {
    var request = new XMLHttpRequest();
    request.open('GET', 'ambrelet-bridge://' + kind + '/?' + encodeURIComponent(String(text)), false);
    request.send();
    if (request.status !== 200) throw new Error(request.responseText || 'window.external is not available');
    return request.responseText;
  };
  try {
    Object.defineProperty(window, 'external', {
      configurable: true,
      value: {
        QX2Command: function (text) { call('command', text); },
        QX2GetValue: function (text) { return call('value', text); }
      }
    });
  } catch (e) {}
})();)JS";

constexpr const char* kNoScrollBars =
    "::-webkit-scrollbar { display: none !important; width: 0 !important; height: 0 !important; }";

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string TrimCopy(const std::string& text) {
  auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  auto end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

bool HasScheme(const std::string& text) {
  auto colon = text.find(':');
  // One letter before the colon is a drive, not a scheme.
  if (colon == std::string::npos || colon < 2) return false;
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (size_t i = 1; i < colon; ++i) {
    char c = text[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The project writes paths with backslashes and any case; find the file.
std::string ResolveLocalPath(const std::string& path) {
  const std::string slashed = ToSlashes(path);
  return FindPath(slashed).value_or(slashed);
}

struct WindowFeatures {
  bool toolbar = true;
  bool fullscreen = false;
  int left = -1, top = -1, width = -1, height = -1;
};

// window.open's features: with none given the window gets tool bars; a
// list that leaves "toolbar" out means none.
WindowFeatures ParseFeatures(const std::string& text) {
  WindowFeatures features;
  if (TrimCopy(text).empty()) return features;
  features.toolbar = false;
  std::stringstream items(text);
  std::string item;
  while (std::getline(items, item, ',')) {
    auto eq = item.find('=');
    std::string key = Lower(TrimCopy(item.substr(0, eq)));
    std::string value = eq == std::string::npos ? "yes" : Lower(TrimCopy(item.substr(eq + 1)));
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
    : GtkControl<IBrowser>(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)), services_(std::move(services)) {
  static bool scheme_registered = false;
  if (!scheme_registered) {
    scheme_registered = true;
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, kBridgeScheme, &GtkBrowser::OnBridgeRequest, nullptr,
                                           nullptr);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(
        webkit_web_context_get_security_manager(context), kBridgeScheme);
  }
  pending_ = GRef<GCancellable>::Adopt(g_cancellable_new());
  content_ = GRef<WebKitUserContentManager>::Adopt(webkit_user_content_manager_new());
  webkit_user_content_manager_register_script_message_handler(content_.get(), kMessageHandler);
  g_signal_connect(content_.get(), "script-message-received::ambrelet", G_CALLBACK(&GtkBrowser::OnScriptMessage),
                   this);
  settings_ = GRef<WebKitSettings>::Adopt(webkit_settings_new());
  webkit_settings_set_javascript_can_open_windows_automatically(settings_.get(), TRUE);
  webkit_settings_set_allow_file_access_from_file_urls(settings_.get(), TRUE);
  InstallUserContent();
  CreateView(nullptr);
}

GtkBrowser::~GtkBrowser() {
  g_cancellable_cancel(pending_.get());
  if (find_dialog_) gtk_widget_destroy(find_dialog_);
  if (view_) {
    g_signal_handlers_disconnect_by_data(view_.get(), this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(view_.get()), this);
    g_object_set_data(G_OBJECT(view_.get()), kOwnerKey, nullptr);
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
    g_object_set_data(G_OBJECT(view_.get()), kOwnerKey, nullptr);
    gtk_widget_destroy(GTK_WIDGET(view_.get()));
    view_.reset();
  }
  if (!related && !g_deciding_new_window) related = g_process_peer;
  GObject* object = G_OBJECT(related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content_.get(), "settings",
                                           settings_.get(), "related-view", related, nullptr)
                            : g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content_.get(),
                                           "settings", settings_.get(), nullptr));
  view_ = GRef<WebKitWebView>::Ref(WEBKIT_WEB_VIEW(object));
  if (!g_process_peer && !g_deciding_new_window) {
    g_process_peer = view_.get();
    g_object_weak_ref(object, &ForgetPeer, nullptr);
  }
  g_object_set_data(G_OBJECT(view_.get()), kOwnerKey, this);
  gtk_box_pack_start(GTK_BOX(Root()), GTK_WIDGET(view_.get()), TRUE, TRUE, 0);
  gtk_widget_show(GTK_WIDGET(view_.get()));
  can_back_ = can_forward_ = false;
  main_loading_ = false;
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
  g_signal_connect(view, "mouse-target-changed", G_CALLBACK(&GtkBrowser::OnMouseTargetChanged), this);
  g_signal_connect(view, "enter-fullscreen", G_CALLBACK(&GtkBrowser::OnEnterFullscreen), this);
  g_signal_connect(view, "leave-fullscreen", G_CALLBACK(&GtkBrowser::OnLeaveFullscreen), this);
  g_signal_connect(webkit_web_view_get_back_forward_list(view), "changed",
                   G_CALLBACK(&GtkBrowser::OnBackForwardChanged), this);
}

void GtkBrowser::InstallUserContent() {
  webkit_user_content_manager_remove_all_scripts(content_.get());
  webkit_user_content_manager_remove_all_style_sheets(content_.get());
  webkit_user_content_manager_add_script(
      content_.get(), webkit_user_script_new(kPageScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  if (!scroll_bars_) {
    webkit_user_content_manager_add_style_sheet(
        content_.get(), webkit_user_style_sheet_new(kNoScrollBars, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                    WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr));
  }
}

WebKitWebView* GtkBrowser::AdoptRelatedView(WebKitWebView* opener) {
  CreateView(opener);
  opened_by_script_ = true;
  return view_.get();
}

std::string GtkBrowser::AddressFor(const std::string& text) {
  std::string trimmed = TrimCopy(text);
  if (trimmed.empty()) return "about:blank";
  if (HasScheme(trimmed)) return trimmed;
  if (trimmed[0] == '/' || trimmed[0] == '\\') {
    std::string path = trimmed;
    std::string fragment;
    // A fragment or query after an existing file stays an address part.
    auto mark = path.find_first_of("#?");
    if (mark != std::string::npos && !Exists(ResolveLocalPath(path))) {
      fragment = path.substr(mark);
      path = path.substr(0, mark);
    }
    GChars uri(g_filename_to_uri(ResolveLocalPath(path).c_str(), nullptr, nullptr));
    return uri.get() ? uri.str() + fragment : trimmed;
  }
  return "http://" + trimmed;
}

void GtkBrowser::Navigate(const std::string& url) {
  std::string trimmed = TrimCopy(url);
  if (g_ascii_strncasecmp(trimmed.c_str(), "javascript:", 11) == 0) {
    std::string code = trimmed.substr(11);
    webkit_web_view_evaluate_javascript(view_.get(), code.c_str(), static_cast<gssize>(code.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
    return;
  }
  std::string address = AddressFor(url);
  own_navigation_pending_ = true;
  webkit_web_view_load_uri(view_.get(), address.c_str());
}

void GtkBrowser::GoBack() { webkit_web_view_go_back(view_.get()); }
void GtkBrowser::GoForward() { webkit_web_view_go_forward(view_.get()); }
void GtkBrowser::GoHome() {
  std::string home = services_.home_page ? services_.home_page() : std::string();
  Navigate(TrimCopy(home).empty() ? "about:blank" : home);
}
void GtkBrowser::GoSearch() {
  std::string search = services_.search_page ? services_.search_page() : std::string();
  Navigate(TrimCopy(search).empty() ? "about:blank" : search);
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
      ShowSaveDialog();
      break;
    case DocumentCommand::Properties:
      ShowProperties();
      break;
    case DocumentCommand::Copy:
      webkit_web_view_execute_editing_command(view_.get(), WEBKIT_EDITING_COMMAND_COPY);
      break;
    case DocumentCommand::SelectAll:
      webkit_web_view_execute_editing_command(view_.get(), WEBKIT_EDITING_COMMAND_SELECT_ALL);
      break;
    case DocumentCommand::Find:
      ShowFindDialog();
      break;
    case DocumentCommand::Options:
      ShowOptions();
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

void GtkBrowser::ShowSaveDialog() {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new("Save as", TopWindow(), GTK_FILE_CHOOSER_ACTION_SAVE,
                                                              "_Save", "_Cancel");
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
  std::string name = last_title_.empty() ? "page" : last_title_;
  std::replace(name.begin(), name.end(), '/', '_');
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), (name + ".mht").c_str());
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    GRef<GFile> file = GRef<GFile>::Adopt(gtk_file_chooser_get_file(GTK_FILE_CHOOSER(chooser)));
    webkit_web_view_save_to_file(
        view_.get(), file.get(), WEBKIT_SAVE_MODE_MHTML, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
          GErrorHolder error;
          webkit_web_view_save_to_file_finish(WEBKIT_WEB_VIEW(source), result, error.out());
          if (error) g_warning("Save as: %s", error.message().c_str());
        },
        nullptr);
  }
  g_object_unref(chooser);
}

void GtkBrowser::ShowProperties() {
  const char* title = webkit_web_view_get_title(view_.get());
  std::string address = LocationURL();
  GtkWidget* dialog = gtk_message_dialog_new(TopWindow(), GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_CLOSE,
                                             "%s", title && *title ? title : "(no title)");
  gtk_window_set_title(GTK_WINDOW(dialog), "Properties");
  std::string details = "Address: " + address;
  if (WebKitWebResource* resource = webkit_web_view_get_main_resource(view_.get())) {
    if (WebKitURIResponse* response = webkit_web_resource_get_response(resource)) {
      const char* type = webkit_uri_response_get_mime_type(response);
      details += "\nType: " + std::string(type ? type : "unknown");
      details += "\nSize: " + std::to_string(webkit_uri_response_get_content_length(response)) + " bytes";
    }
  }
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", details.c_str());
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

void GtkBrowser::ShowOptions() {
  GtkWidget* dialog = gtk_dialog_new_with_buttons("Options", TopWindow(), GTK_DIALOG_MODAL, "_Close",
                                                  GTK_RESPONSE_CLOSE, nullptr);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  GtkWidget* scripts = gtk_check_button_new_with_mnemonic("Run page _scripts");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(scripts), webkit_settings_get_enable_javascript(settings_.get()));
  GtkWidget* images = gtk_check_button_new_with_mnemonic("Show _pictures");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(images), webkit_settings_get_auto_load_images(settings_.get()));
  GtkWidget* clear = gtk_button_new_with_mnemonic("_Delete browsing data (cache, cookies, storage)");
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
  webkit_settings_set_enable_javascript(settings_.get(), gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(scripts)));
  webkit_settings_set_auto_load_images(settings_.get(), gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(images)));
  gtk_widget_destroy(dialog);
}

// The engine has a find controller but no find window: a small one of ours.
void GtkBrowser::ShowFindDialog() {
  if (find_dialog_) {
    gtk_window_present(GTK_WINDOW(find_dialog_));
    return;
  }
  find_dialog_ = gtk_dialog_new_with_buttons("Find", TopWindow(), GTK_DIALOG_DESTROY_WITH_PARENT, "Find _next", 1,
                                             "_Close", GTK_RESPONSE_CLOSE, nullptr);
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(find_dialog_), 1);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(find_dialog_));
  gtk_container_set_border_width(GTK_CONTAINER(area), 8);
  gtk_box_pack_start(GTK_BOX(area), entry, FALSE, FALSE, 0);
  g_object_set_data(G_OBJECT(find_dialog_), "entry", entry);
  g_signal_connect(entry, "changed", G_CALLBACK(+[](GtkEditable* editable, gpointer self_ptr) {
                     auto* self = static_cast<GtkBrowser*>(self_ptr);
                     WebKitFindController* finder = webkit_web_view_get_find_controller(self->view_.get());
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
  g_signal_connect(find_dialog_, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer self_ptr) {
                     auto* self = static_cast<GtkBrowser*>(self_ptr);
                     WebKitFindController* finder = webkit_web_view_get_find_controller(self->view_.get());
                     if (response == 1) {
                       webkit_find_controller_search_next(finder);
                       return;
                     }
                     webkit_find_controller_search_finish(finder);
                     gtk_widget_destroy(GTK_WIDGET(dialog));
                   }),
                   this);
  g_signal_connect(find_dialog_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self_ptr) {
                     static_cast<GtkBrowser*>(self_ptr)->find_dialog_ = nullptr;
                   }),
                   this);
  gtk_widget_show_all(find_dialog_);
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
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || !self->events_) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string address = uri ? uri : "";
  // The engine does not say which frame a navigation is for. Inner frames
  // load while the page itself is still loading, without a user's gesture;
  // such navigations count as a frame's, unless it is the first decision
  // after we were asked to open an address (the engine may have
  // normalised that address, so it is not compared).
  std::string frame_name;
  const bool own = std::exchange(self->own_navigation_pending_, false);
  if (self->main_loading_ && !own && !webkit_navigation_action_is_user_gesture(action) &&
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_OTHER) {
    frame_name = "_frame";
  }
  bool cancel = false;
  self->events_->OnBeforeNavigate(*self, address, frame_name, cancel);
  if (cancel) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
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
    if (self->services_.open_external && !address.empty()) self->services_.open_external(address);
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
      break;
    case WEBKIT_LOAD_COMMITTED:
      self->main_loading_ = true;
      if (self->events_) self->events_->OnNavigateComplete(*self, address);
      break;
    case WEBKIT_LOAD_FINISHED: {
      self->main_loading_ = false;
      if (self->events_) self->events_->OnDocumentComplete(*self, address);
      // The title can arrive after the load has finished; a script's answer
      // comes after it, so only then is a page known to have none.
      webkit_web_view_evaluate_javascript(
          view, "document.title", -1, nullptr, nullptr, self->pending_.get(),
          [](GObject* source, GAsyncResult* result, gpointer self_ptr) {
            GErrorHolder error;
            GRef<JSCValue> value = GRef<JSCValue>::Adopt(
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, error.out()));
            if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
            auto* self = static_cast<GtkBrowser*>(self_ptr);
            const char* title = webkit_web_view_get_title(self->view_.get());
            std::string address = self->LocationURL();
            if ((title && *title) || self->last_title_ == address || address.empty()) return;
            self->last_title_ = address;
            if (self->events_) self->events_->OnTitleChange(*self, address);
          },
          self);
      break;
    }
    default:
      break;
  }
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

// window.external: the page's synchronous request comes here, answered on
// the user-interface thread; the view's own address is the origin.
void GtkBrowser::OnBridgeRequest(WebKitURISchemeRequest* request, gpointer) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  auto* self = view ? static_cast<GtkBrowser*>(g_object_get_data(G_OBJECT(view), kOwnerKey)) : nullptr;
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  std::string kind;
  std::string full = uri ? uri : "";
  auto finish = [request](int status, const std::string& body) {
    GRef<GInputStream> stream =
        GRef<GInputStream>::Adopt(g_memory_input_stream_new_from_data(g_strdup(body.c_str()), body.size(), g_free));
    GRef<WebKitURISchemeResponse> response =
        GRef<WebKitURISchemeResponse>::Adopt(webkit_uri_scheme_response_new(stream.get(), body.size()));
    webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), "text/plain; charset=utf-8");
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
  };
  if (!self || !self->external_) {
    finish(403, "window.external is not available");
    return;
  }
  // ambrelet-bridge://command/?text or ambrelet-bridge://value/?text
  std::string rest = full.substr(std::string(kBridgeScheme).size() + 3);
  auto slash = rest.find('/');
  kind = rest.substr(0, slash);
  auto query = full.find('?');
  GChars text(g_uri_unescape_string(query == std::string::npos ? "" : full.c_str() + query + 1, nullptr));
  std::string origin = self->LocationURL();
  if (kind == "command") {
    self->external_->QX2Command(origin, text.str());
    finish(200, "");
  } else if (kind == "value") {
    finish(200, self->external_->QX2GetValue(origin, text.str()));
  } else {
    finish(404, "unknown request");
  }
}

}  // namespace ambrelet::gtk
