#pragma once
// When the X server goes away (a logout that sends no signal, a crashed
// server, a lost remote session) the toolkit ends the program from its
// I/O error path without running the normal exit. This runs a clean-up
// there first, then lets the toolkit end the program as before.

#include <functional>

namespace ambrelet::gtk {

// Call after the display is open (the toolkit installs its own handler
// then, and this one runs before it). Only the first loss runs cleanup.
void RunOnDisplayLoss(std::function<void()> cleanup);

}  // namespace ambrelet::gtk
