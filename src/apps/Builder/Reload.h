#pragma once
// Live reload for authors (Builder --reload, started by "ambrelet run"):
// watches the project folder and, when a file changes, reads the project
// again into a fresh host at the same place and in the same state. A
// project that no longer loads leaves the running one alone and shows the
// error in a small overlay until the next good save.

#include <memory>
#include <string>

#include "runtime/TQXBuilder.h"

namespace ambrelet::gtk {
class GtkPlatform;
}

namespace ambrelet {

class ProjectReloader {
 public:
  ProjectReloader(gtk::GtkPlatform& platform, HostOptions options, std::unique_ptr<TQXBuilder>& host);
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
