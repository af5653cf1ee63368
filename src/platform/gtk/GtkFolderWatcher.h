#pragma once
// The folder watcher port on GIO's file monitors (inotify on Linux): one
// monitor per watched folder, events delivered by the main loop.

#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ports/Services.h"

namespace ambrelet::gtk {

class GtkFolderWatcher : public IFolderWatcher {
 public:
  GtkFolderWatcher() = default;
  ~GtkFolderWatcher() override;
  GtkFolderWatcher(const GtkFolderWatcher&) = delete;
  GtkFolderWatcher& operator=(const GtkFolderWatcher&) = delete;

  void Watch(const std::string& folder, std::function<bool(const std::string& folder)> descend,
             std::function<void(const std::string& path)> changed) override;

  std::size_t FolderCount() const { return monitors_.size(); }

 private:
  void AddFolder(const std::string& folder);
  static void OnChanged(GFileMonitor* monitor, GFile* file, GFile* other, GFileMonitorEvent event, gpointer self);

  std::function<bool(const std::string&)> descend_;
  std::function<void(const std::string&)> changed_;
  std::vector<std::pair<std::string, GFileMonitor*>> monitors_;
};

}  // namespace ambrelet::gtk
