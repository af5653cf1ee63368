#include "apps/Builder/Reload.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gtk/GtkPlatform.h"
#include "platform/none/NonePlatform.h"
#include "base/Trace.h"
#include "project/ProjectCheck.h"
#include "project/ProjectFile.h"
#include "runtime/StateCheck.h"
#include "runtime/TBMainDialog.h"

namespace ambrelet {

namespace fs = std::filesystem;

namespace {

// Names, sizes and modification times of every file below the folder: a
// change of any of them is a change of the project.
std::string FolderStamp(const std::string& folder) {
  std::string stamp;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code entry_ec;
    if (!it->is_regular_file(entry_ec)) continue;
    const auto size = it->file_size(entry_ec);
    const auto time = it->last_write_time(entry_ec).time_since_epoch().count();
    stamp += it->path().string() + '\n' + std::to_string(size) + ' ' + std::to_string(time) + '\n';
  }
  return stamp;
}

// A bad value inside a state only fails when the state is applied, which
// is after the new host has replaced the running one. Every state is
// applied first to an inert copy, as "ambrelet check" does; the first
// fault is answered as "file:line: message", nothing when there is none.
std::string StateFault(const HostOptions& options) {
  const std::string file = options.base_folder + "Config.WEX";
  const Lines lines = ReadProjectLines(file);
  const ProjectCheckResult result = CheckProjectLines(lines, options.base_folder);
  none::NonePlatform inert;
  HostOptions trial = options;
  trial.first_host = false;
  TQXBuilder host(inert, trial);
  std::vector<CheckDiagnostic> faults;
  ApplyStatesInCheckMode(host, lines, result, faults);
  if (faults.empty()) return {};
  return file + ":" + std::to_string(faults.front().line) + ": " + faults.front().message;
}

}  // namespace

class ProjectReloader::Impl {
 public:
  Impl(gtk::GtkPlatform& platform, HostOptions options, std::unique_ptr<TQXBuilder>& host, HostHook on_new_host)
      : platform_(platform), options_(std::move(options)), host_(host), on_new_host_(std::move(on_new_host)) {
    stamp_ = FolderStamp(options_.base_folder);
    source_ = g_timeout_add(kPollMs, &Impl::Poll, this);
  }
  ~Impl() {
    if (source_) g_source_remove(source_);
    if (overlay_) gtk_widget_destroy(overlay_);
  }

 private:
  static gboolean Poll(gpointer self) {
    static_cast<Impl*>(self)->Look();
    return G_SOURCE_CONTINUE;
  }

  void Look() {
    std::string now = FolderStamp(options_.base_folder);
    if (now == stamp_) {
      if (pending_) {
        pending_ = false;
        Reload();
      }
      return;
    }
    stamp_ = std::move(now);
    pending_ = true;
  }

  void Reload() {
    if (!host_) return;
    const gint64 start = g_get_monotonic_time();
    // Read the new project into a hidden host first: the running one
    // stays until the new one is known to load.
    try {
      HostOptions trial = options_;
      trial.first_host = false;
      TQXBuilder check(platform_, trial);
      if (const std::string fault = StateFault(options_); !fault.empty()) {
        ShowError(fault);
        return;
      }
    } catch (const std::exception& error) {
      ShowError(error.what());
      return;
    }
    // The real host reads the files again after the running one is gone:
    // a save that landed while the trial read (an editor's rename after
    // its write, seconds on a loaded machine) would go unchecked and, if
    // broken, leave no window at all. Look again at the next poll instead.
    if (std::string now = FolderStamp(options_.base_folder); now != stamp_) {
      stamp_ = std::move(now);
      pending_ = true;
      return;
    }
    const Rect bounds = host_->Window().GetBounds();
    const std::string state = host_->CurrentStateName;
    host_.reset();
    try {
      host_ = std::make_unique<TQXBuilder>(platform_, options_);
    } catch (const std::exception& error) {
      // Changed again between the two reads; the next save tries again.
      ShowError(error.what());
      return;
    }
    if (on_new_host_) on_new_host_(*host_);
    host_->Window().SetVisible(true);
    const gint64 ms = (g_get_monotonic_time() - start) / 1000;
    restore_bounds_ = bounds;
    restore_state_ = state;
    normal_state_ = host_->MainDialog().NormalState;
    if (!restore_source_) restore_source_ = g_timeout_add(20, &Impl::Restore, this);
    if (trace::Tracing()) trace::Write("reload", options_.base_folder + " in " + std::to_string(ms) + " ms");
    std::fprintf(stderr, "Builder: reloaded %s\n", options_.base_folder.c_str());
    // Last: whoever sees the overlay go finds the reload reported.
    HideError();
  }

  // After the start-up sequence has run (it places the window and applies
  // the normal state), the state and place the author was looking at.
  static gboolean Restore(gpointer self) {
    auto& me = *static_cast<Impl*>(self);
    if (!me.host_) {
      me.restore_source_ = 0;
      return G_SOURCE_REMOVE;
    }
    if (!me.host_->WasShown()) return G_SOURCE_CONTINUE;
    me.restore_source_ = 0;
    try {
      if (!me.restore_state_.empty() && me.restore_state_ != me.host_->CurrentStateName) {
        me.host_->SetState(me.restore_state_);
      }
      // A second state's size came with the command that set it; the
      // normal state's size is the project's, which may just have changed.
      // (read from the project: the window may not have its size yet).
      const bool normal = me.host_->CurrentStateName == me.normal_state_;
      const TBMainDialog& dialog = me.host_->MainDialog();
      const int width = normal && dialog.Width > 0 ? dialog.Width : me.restore_bounds_.Width();
      const int height = normal && dialog.Height > 0 ? dialog.Height : me.restore_bounds_.Height();
      me.host_->SetHostBounds(Rect::FromBounds(me.restore_bounds_.left, me.restore_bounds_.top, width, height));
    } catch (const std::exception& error) {
      me.ShowError(error.what());
    }
    return G_SOURCE_REMOVE;
  }

  void ShowError(const std::string& message) {
    std::fprintf(stderr, "Builder: reload failed: %s\n", message.c_str());
    if (!overlay_) {
      overlay_ = gtk_window_new(GTK_WINDOW_POPUP);
      gtk_window_set_title(GTK_WINDOW(overlay_), "Ambrelet reload error");
      gtk_widget_set_name(overlay_, "ambrelet-reload-error");
      label_ = gtk_label_new("");
      gtk_widget_set_margin_start(label_, 10);
      gtk_widget_set_margin_end(label_, 10);
      gtk_widget_set_margin_top(label_, 6);
      gtk_widget_set_margin_bottom(label_, 6);
      gtk_container_add(GTK_CONTAINER(overlay_), label_);
      GtkCssProvider* css = gtk_css_provider_new();
      gtk_css_provider_load_from_data(
          css, "#ambrelet-reload-error { background: #b00020; color: #ffffff; }", -1, nullptr);
      gtk_style_context_add_provider(gtk_widget_get_style_context(overlay_), GTK_STYLE_PROVIDER(css),
                                     GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
      gtk_style_context_add_provider(gtk_widget_get_style_context(label_), GTK_STYLE_PROVIDER(css),
                                     GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
      g_object_unref(css);
    }
    gtk_label_set_text(GTK_LABEL(label_), ("Not reloaded: " + message).c_str());
    gtk_window_resize(GTK_WINDOW(overlay_), 1, 1);  // shrink to the new text
    if (host_) {
      const Rect r = host_->Window().GetBounds();
      gtk_window_move(GTK_WINDOW(overlay_), r.left + 8, r.top + 8);
    }
    gtk_widget_show_all(overlay_);
    gtk_window_set_keep_above(GTK_WINDOW(overlay_), TRUE);
  }

  void HideError() {
    if (overlay_) gtk_widget_hide(overlay_);
  }

  gtk::GtkPlatform& platform_;
  HostOptions options_;
  std::unique_ptr<TQXBuilder>& host_;
  HostHook on_new_host_;
  std::string stamp_;
  bool pending_ = false;
  guint source_ = 0;
  guint restore_source_ = 0;
  Rect restore_bounds_;
  std::string restore_state_;
  std::string normal_state_;
  GtkWidget* overlay_ = nullptr;
  GtkWidget* label_ = nullptr;
};

ProjectReloader::ProjectReloader(gtk::GtkPlatform& platform, HostOptions options,
                                 std::unique_ptr<TQXBuilder>& host, HostHook on_new_host)
    : impl_(std::make_unique<Impl>(platform, std::move(options), host, std::move(on_new_host))) {}

ProjectReloader::~ProjectReloader() = default;

}  // namespace ambrelet
