#pragma once
// Letting a WebDriver client (WebKitWebDriver, and through it Selenium and
// the like) drive the application's web views. Only when Builder is started
// with --automation: the driver starts it that way when a session asks for
// it, and sets WEBKIT_INSPECTOR_SERVER for the engine to connect back on.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace ambrelet::gtk {

// Allows automation on the web context and answers the driver's sessions.
// Call before the first web view is made. name and version are what the
// session reports as browserName and browserVersion.
void EnableAutomation(const std::string& name, const std::string& version);
// Runs when the driver lets go of a session (the client deleted it or
// went away); nothing clears it again.
void SetAutomationSessionEnded(std::function<void()> ended);
bool AutomationEnabled();

// A view made while automation is on: the driver may take it when it asks
// for a browsing context (the main view first, as the first made).
void OfferToAutomation(WebKitWebView* view);

}  // namespace ambrelet::gtk
