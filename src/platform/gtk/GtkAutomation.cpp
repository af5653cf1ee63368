#include "platform/gtk/GtkAutomation.h"

#include <algorithm>
#include <utility>
#include <cstdio>
#include <vector>

namespace ambrelet::gtk {

namespace {

struct Automation {
  bool enabled = false;
  std::string name, version;
  // Views in the order they were made; a destroyed one is taken out.
  std::vector<WebKitWebView*> views;
  std::vector<WebKitWebView*> handed;
  std::function<void()> session_ended;
};

Automation& State() {
  static Automation state;
  return state;
}

void ForgetView(gpointer, GObject* gone) {
  auto& views = State().views;
  auto& handed = State().handed;
  views.erase(std::remove(views.begin(), views.end(), reinterpret_cast<WebKitWebView*>(gone)), views.end());
  handed.erase(std::remove(handed.begin(), handed.end(), reinterpret_cast<WebKitWebView*>(gone)), handed.end());
}

// The driver asks for a browsing context: the application's views are
// handed out in the order they were made (the main view first). Its own
// new windows are not made: an Ambrelet's windows come from its project.
WebKitWebView* OnCreateWebView(WebKitAutomationSession*, gpointer) {
  for (WebKitWebView* view : State().views) {
    if (std::find(State().handed.begin(), State().handed.end(), view) == State().handed.end()) {
      State().handed.push_back(view);
      return view;
    }
  }
  return nullptr;
}

// The web context drops its session when the driver closes it: ending a
// WebDriver session does not close an application's windows by itself
// (the driver's close of the main view is a page's window.close(), which
// the host decides on), so the application ends here.
void OnSessionGone(gpointer, GObject*) {
  if (State().session_ended) State().session_ended();
}

void OnAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, State().name.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  std::sscanf(State().version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, static_cast<guint64>(major), static_cast<guint64>(minor),
                                      static_cast<guint64>(micro));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  State().handed.clear();
  g_signal_connect(session, "create-web-view", G_CALLBACK(&OnCreateWebView), nullptr);
  g_object_weak_ref(G_OBJECT(session), &OnSessionGone, nullptr);
}

}  // namespace

void SetAutomationSessionEnded(std::function<void()> ended) { State().session_ended = std::move(ended); }

void EnableAutomation(const std::string& name, const std::string& version) {
  State().enabled = true;
  State().name = name;
  State().version = version;
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(&OnAutomationStarted), nullptr);
}

bool AutomationEnabled() { return State().enabled; }

void OfferToAutomation(WebKitWebView* view) {
  if (!State().enabled) return;
  State().views.push_back(view);
  g_object_weak_ref(G_OBJECT(view), &ForgetView, nullptr);
}

}  // namespace ambrelet::gtk
