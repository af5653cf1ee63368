#pragma once
// Live reload for authors (Builder --reload, started by "ambrelet run"):
// watches the project folder through the system's file notifications. A
// changed page reloads the views showing it, in the window as it is; a
// changed project file (or picture or sound) reads the project again into
// a fresh host at the same place, in the same state, each view on the page
// it showed. A project that no longer loads (or that check finds cut
// short) leaves the running one alone and shows the error in a strip
// below the window until the next good save.

#include <functional>
#include <memory>
#include <string>

#include "runtime/TQXBuilder.h"

namespace ambrelet::gtk {
class GtkPlatform;
}

namespace ambrelet {

class ProjectReloader {
 public:
  // on_new_host runs for each host that a reload makes, before it is shown,
  // so what was wired to the first host (the script bridge) follows it.
  using HostHook = std::function<void(TQXBuilder&)>;
  ProjectReloader(gtk::GtkPlatform& platform, HostOptions options, std::unique_ptr<TQXBuilder>& host,
                  HostHook on_new_host = {});
  ~ProjectReloader();
  ProjectReloader(const ProjectReloader&) = delete;
  ProjectReloader& operator=(const ProjectReloader&) = delete;

  // The project did not load at start (host is empty): shows message and
  // waits for a save that mends it.
  void StartBroken(const std::string& message);

  // How long the files must stand still after a change before it is
  // taken, so a save in several writes (or of several files) loads once.
  static constexpr unsigned kSettleMs = 150;
  static constexpr unsigned kPageSettleMs = 30;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ambrelet
