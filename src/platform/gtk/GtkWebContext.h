#pragma once
// What every web view of the program shares: the engine's process sandbox,
// which page requests are allowed, downloads, certificates and the
// developer tools. Set up once, before the first web process starts.

#include <webkit2/webkit2.h>

#include <string>

namespace ambrelet::gtk {

struct WebSandbox {
  bool on = false;
  std::string why_off;  // when off: why, in a few words
};

// Confines the web processes of the default context in the engine's
// bubblewrap sandbox where `probe_problem` (SandboxProbe's answer) is
// empty, with `folder` (the project's files) readable inside and nothing
// else of the user's. Also fixes the program's certificate policy and
// where downloads go. Must run before any web process starts: the engine
// cannot change the sandbox afterwards.
WebSandbox SetUpWebContent(const std::string& folder, const std::string& probe_problem);

// The developer tools (inspector): off unless an author runs the project.
void SetDeveloperTools(bool on);
// The PagePermission bits the project allows; applies to every view.
void SetPagePermissions(unsigned allowed);

// A view's settings follow the two above; the settings object is watched
// until it is gone.
void FollowPagePolicy(WebKitSettings* settings);
// Answers the view's permission requests.
void WatchPermissionRequests(WebKitWebView* view);

}  // namespace ambrelet::gtk
