#include "platform/gtk/GtkWebContext.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "base/DownloadName.h"
#include "base/PagePermissions.h"
#include "base/Trace.h"
#include "base/XdgFolders.h"
#include "platform/gtk/GRef.h"

namespace ambrelet::gtk {
namespace {

bool g_developer_tools = false;
unsigned g_allowed = 0;
std::vector<WebKitSettings*> g_settings;

void ApplyPolicy(WebKitSettings* settings) {
  webkit_settings_set_enable_developer_extras(settings, g_developer_tools);
  // Without these the page's request fails as on a machine without the
  // device; with them it still needs the permission.
  webkit_settings_set_enable_media_stream(settings, (g_allowed & (kPermitCamera | kPermitMicrophone)) != 0);
  webkit_settings_set_enable_fullscreen(settings, (g_allowed & kPermitFullScreen) != 0);
  // Scripts read the clipboard only through a permission request.
  webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
}

void ForgetSettings(gpointer, GObject* gone) {
  g_settings.erase(std::remove(g_settings.begin(), g_settings.end(), reinterpret_cast<WebKitSettings*>(gone)),
                   g_settings.end());
}

// --- downloads ---

std::string DownloadFolder() {
  const char* configured = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  std::string folder = configured && *configured ? configured : HomeFolder() + "/Downloads";
  // GLib gives the home folder itself when no download folder is set up.
  if (std::filesystem::path(folder).lexically_normal() == std::filesystem::path(HomeFolder()).lexically_normal())
    folder = HomeFolder() + "/Downloads";
  g_mkdir_with_parents(folder.c_str(), 0755);
  return folder;
}

gboolean OnDecideDestination(WebKitDownload* download, const gchar* suggested, gpointer) {
  const std::string name = SafeDownloadName(suggested ? suggested : "");
  const std::string path = FreeDownloadPath(DownloadFolder(), name, [](const std::string& candidate) {
    struct stat info;
    return ::lstat(candidate.c_str(), &info) == 0;
  });
  webkit_download_set_allow_overwrite(download, FALSE);
  GChars uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  webkit_download_set_destination(download, uri.get());
  if (trace::Tracing())
    trace::Write("download", "saving " + std::string(suggested ? suggested : "") + " as " + path);
  return TRUE;
}

void OnDownloadFinished(WebKitDownload* download, gpointer) {
  const char* destination = webkit_download_get_destination(download);
  GChars path(destination ? g_filename_from_uri(destination, nullptr, nullptr) : nullptr);
  // A failed download also ends with "finished"; "failed" said so already.
  if (g_object_get_data(G_OBJECT(download), "ambrelet-failed")) return;
  if (trace::Tracing()) trace::Write("download", "finished " + std::string(path.get() ? path.get() : "?"));
}

void OnDownloadFailed(WebKitDownload* download, GError* error, gpointer) {
  g_object_set_data(G_OBJECT(download), "ambrelet-failed", GINT_TO_POINTER(1));
  const char* destination = webkit_download_get_destination(download);
  if (trace::Tracing())
    trace::Write("download", std::string("failed ") + (destination ? destination : "") + ": " +
                                 (error ? error->message : "unknown error"));
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  // The file is only saved: the runtime never opens it or makes it
  // executable.
  g_signal_connect(download, "decide-destination", G_CALLBACK(&OnDecideDestination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(&OnDownloadFailed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(&OnDownloadFinished), nullptr);
}

// --- permission requests ---

// What a request asks for, as the project's key names it; 0 for a request
// no key can allow.
unsigned NeededFor(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return kPermitGeolocation;
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return kPermitNotifications;
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return kPermitClipboardRead;
  if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) return kPermitPointerLock;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    // Sharing the screen is never allowed.
    if (webkit_user_media_permission_is_for_display_device(media)) return 0;
    unsigned needed = 0;
    if (webkit_user_media_permission_is_for_video_device(media)) needed |= kPermitCamera;
    if (webkit_user_media_permission_is_for_audio_device(media)) needed |= kPermitMicrophone;
    return needed;
  }
  // The names of the devices, asked before choosing one.
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) return kPermitCamera | kPermitMicrophone;
  return 0;
}

std::string NamesOf(unsigned bits) {
  std::string names;
  for (PagePermission p : AllPermissions()) {
    if (!(bits & p)) continue;
    if (!names.empty()) names += ", ";
    names += PermissionName(p);
  }
  return names;
}

struct RefusedOnPage {
  std::string page;
  std::set<std::string> said;
};

gboolean OnPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  const unsigned needed = NeededFor(request);
  bool allow = needed != 0 && (g_allowed & needed) == needed;
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) allow = (g_allowed & needed) != 0;
  if (allow) {
    webkit_permission_request_allow(request);
    return TRUE;
  }
  webkit_permission_request_deny(request);
  if (trace::Tracing()) {
    // Once per page and kind: a page that asks in a loop writes one line.
    auto* refused = static_cast<RefusedOnPage*>(g_object_get_data(G_OBJECT(view), "ambrelet-refused"));
    if (!refused) {
      refused = new RefusedOnPage;
      g_object_set_data_full(G_OBJECT(view), "ambrelet-refused", refused,
                             [](gpointer p) { delete static_cast<RefusedOnPage*>(p); });
    }
    const char* uri = webkit_web_view_get_uri(view);
    std::string page = uri ? uri : "";
    if (page != refused->page) {
      refused->page = page;
      refused->said.clear();
    }
    std::string what = needed ? NamesOf(needed) : std::string(G_OBJECT_TYPE_NAME(request));
    if (refused->said.insert(what).second)
      trace::Write("permission", "refused " + what + " to " + page +
                                     (needed ? " (the project's Permissions key does not allow it)" : ""));
  }
  return TRUE;
}

// A new page of the view starts a new count of refusals.
void OnLoadCommitted(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  if (auto* refused = static_cast<RefusedOnPage*>(g_object_get_data(G_OBJECT(view), "ambrelet-refused")))
    refused->said.clear();
}

}  // namespace

WebSandbox SetUpWebContent(const std::string& folder, const std::string& probe_problem) {
  WebKitWebContext* context = webkit_web_context_get_default();
  WebSandbox result;
  if (probe_problem.empty()) {
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    // Inside, the web process sees the system's libraries and fonts, its
    // own cache, and the project's files, read-only. A folder that holds
    // the home folder would bring all of it along, so it stays out.
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path project = fs::weakly_canonical(folder, error);
    const fs::path home = fs::weakly_canonical(HomeFolder(), error);
    const bool holds_home =
        std::mismatch(project.begin(), project.end(), home.begin(), home.end()).first == project.end();
    if (!folder.empty() && fs::is_directory(project) && !holds_home) {
      webkit_web_context_add_path_to_sandbox(context, project.c_str(), TRUE);
    } else if (!folder.empty()) {
      g_message("The project folder %s is not shared with the web process: it holds the home folder",
                project.c_str());
    }
    // The engine turns its sandbox off when WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS is set.
    result.on = webkit_web_context_get_sandbox_enabled(context);
    if (!result.on) result.why_off = "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS is set";
  } else {
    result.why_off = probe_problem;
  }
  // Certificates are checked; a page whose certificate fails shows the
  // engine's error page. Nothing in the program turns this off.
  webkit_website_data_manager_set_tls_errors_policy(webkit_web_context_get_website_data_manager(context),
                                                    WEBKIT_TLS_ERRORS_POLICY_FAIL);
  g_signal_connect(context, "download-started", G_CALLBACK(&OnDownloadStarted), nullptr);
  return result;
}

void SetDeveloperTools(bool on) {
  g_developer_tools = on;
  for (WebKitSettings* settings : g_settings) ApplyPolicy(settings);
}

void SetPagePermissions(unsigned allowed) {
  g_allowed = allowed;
  for (WebKitSettings* settings : g_settings) ApplyPolicy(settings);
}

void FollowPagePolicy(WebKitSettings* settings) {
  ApplyPolicy(settings);
  if (std::find(g_settings.begin(), g_settings.end(), settings) != g_settings.end()) return;
  g_settings.push_back(settings);
  g_object_weak_ref(G_OBJECT(settings), &ForgetSettings, nullptr);
}

void WatchPermissionRequests(WebKitWebView* view) {
  g_signal_connect(view, "permission-request", G_CALLBACK(&OnPermissionRequest), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(&OnLoadCommitted), nullptr);
}

}  // namespace ambrelet::gtk
