#pragma once
// Live reload for authors (Builder --reload, started by "ambrelet run"):
// watches the project folder and, when a file changes, reads the project
// again into a fresh host at the same place and in the same state. A
// project that no longer loads leaves the running one alone and shows the
// error in a small overlay until the next good save.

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

  // How often the folder is looked at; a change is taken once it has
  // stood still for one more look, so a save in several writes loads once.
  static constexpr unsigned kPollMs = 200;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ambrelet
