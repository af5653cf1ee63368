/*
 * Watches a folder tree with one GFileMonitor per folder and reports changed paths. Watch stores
 * the descend and changed callbacks, shared by every monitor, then adds the root. AddFolder
 * monitors a folder and recurses into the subfolders descend approves, and OnChanged does the same
 * for folders that appear later while passing other paths to changed. The destructor disconnects,
 * cancels and releases every monitor.
 */
#include "platform/gtk/GtkFolderWatcher.h"

#include <cstdio>
#include <filesystem>

namespace ambrelet::gtk {

namespace fs = std::filesystem;

GtkFolderWatcher::~GtkFolderWatcher() {
  for (auto& [folder, monitor] : monitors_) {
    g_signal_handlers_disconnect_by_data(monitor, this);
    g_file_monitor_cancel(monitor);
    g_object_unref(monitor);
  }
}

void GtkFolderWatcher::Watch(const std::string& folder, std::function<bool(const std::string&)> descend,
                             std::function<void(const std::string&)> changed) {
  descend_ = std::move(descend);
  changed_ = std::move(changed);
  AddFolder(folder);
}

void GtkFolderWatcher::AddFolder(const std::string& folder) {
  // A linear check over monitors_ keeps a folder from being watched twice.
  for (const auto& [watched, monitor] : monitors_) {
    if (watched == folder) return;
  }
  GFile* file = g_file_new_for_path(folder.c_str());
  GError* error = nullptr;
  // Watching moves turns a rename into one RENAMED event rather than a delete and a create.
  GFileMonitor* monitor = g_file_monitor_directory(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, &error);
  g_object_unref(file);
  if (monitor == nullptr) {
    // Out of inotify watches, mostly: the folder's files go unseen.
    std::fprintf(stderr, "Builder: cannot watch %s: %s\n", folder.c_str(), error ? error->message : "unknown error");
    if (error) g_error_free(error);
    return;
  }
  g_signal_connect(monitor, "changed", G_CALLBACK(&GtkFolderWatcher::OnChanged), this);
  monitors_.emplace_back(folder, monitor);
  std::error_code ec;
  for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code entry_ec;
    // Symbolic links to folders are not followed, so a link loop cannot recurse forever.
    if (it->is_directory(entry_ec) && !it->is_symlink(entry_ec) && descend_(it->path().string())) {
      AddFolder(it->path().string());
    }
  }
}

void GtkFolderWatcher::OnChanged(GFileMonitor* /*monitor*/, GFile* file, GFile* other, GFileMonitorEvent event,
                                 gpointer self) {
  auto& me = *static_cast<GtkFolderWatcher*>(self);
  auto report = [&me](GFile* f) {
    if (f == nullptr) return;
    char* path = g_file_get_path(f);
    if (path == nullptr) return;
    const std::string p = path;
    g_free(path);
    std::error_code ec;
    // A path that is a folder now is added, not reported; a deleted or renamed-away path is no
    // folder, so it reaches changed.
    if (fs::is_directory(p, ec) && !fs::is_symlink(p, ec)) {
      if (me.descend_(p)) me.AddFolder(p);
      return;
    }
    me.changed_(p);
  };
  switch (event) {
    case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
    case G_FILE_MONITOR_EVENT_CREATED:
    case G_FILE_MONITOR_EVENT_DELETED:
    case G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED:
    case G_FILE_MONITOR_EVENT_MOVED_IN:
    case G_FILE_MONITOR_EVENT_MOVED_OUT:
      report(file);
      break;
    case G_FILE_MONITOR_EVENT_RENAMED:
      report(file);
      // For RENAMED, file is the old path and other the new one, and both are reported.
      report(other);
      break;
    default:
      break;  // CHANGED comes again as CHANGES_DONE_HINT once the writer is done
  }
}

}  // namespace ambrelet::gtk
