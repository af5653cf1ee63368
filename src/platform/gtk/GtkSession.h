#pragma once
// Opening the desktop's display. Every program draws its windows on X11:
// shaped windows, absolute positions, moving to a point and staying on top
// are X11 features that native Wayland does not offer to applications
// (docs/desktops.md). On a Wayland session that is XWayland.

#include <string>

namespace ambrelet::gtk {

// Initialises GTK on an X11 display. False when there is none; why then
// says what is missing, in words for the user.
bool OpenX11Display(int* argc, char*** argv, std::string& why);

// What is missing when no X11 display could be opened, judged from the
// session's variables (DISPLAY, WAYLAND_DISPLAY, XDG_SESSION_TYPE).
std::string MissingDisplayReason(const char* display, const char* wayland_display, const char* session_type);

}  // namespace ambrelet::gtk
