#include "apps/Builder/Reload.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "platform/gtk/GtkBrowser.h"
#include "platform/gtk/GtkFolderWatcher.h"
#include "platform/gtk/GtkPlatform.h"
#include "platform/none/NonePlatform.h"
#include "base/Trace.h"
#include "base/Text.h"
#include "project/ProjectChanges.h"
#include "project/ProjectCheck.h"
#include "project/ProjectFile.h"
#include "runtime/StateCheck.h"
#include "runtime/TBMainDialog.h"
#include "runtime/TBMainWeb.h"
#include "runtime/TBToolWeb.h"
#include "runtime/VisibleKinds.h"

namespace ambrelet {

namespace fs = std::filesystem;

namespace {

// The project file's size and modification time: a save that lands while
// a reload reads it changes this.
std::string ProjectStamp(const std::string& folder) {
  struct stat st {};
  if (::stat((folder + "Config.WEX").c_str(), &st) != 0) return {};
  return std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// Faults in the layout load without an error but leave a window nobody
// meant: a block cut short in a state, a lost "end" that makes the next
// block part of the one before, a lost header.
constexpr std::string_view kLayoutFaults[] = {"unclosed-state-block", "nested-object", "missing-header", "stray-end"};

// The file a view shows, when it is a file: a file:// address decoded.
std::string FileOfAddress(const std::string& url) {
  if (!SameText(url.substr(0, 7), "file://")) return {};
  std::string path = url.substr(7, url.find_first_of("?#") == std::string::npos ? std::string::npos : url.find_first_of("?#") - 7);
  std::string decoded;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size() && std::isxdigit(static_cast<unsigned char>(path[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(path[i + 2]))) {
      decoded += static_cast<char>(std::stoi(path.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      decoded += path[i];
    }
  }
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(decoded, ec);
  return ec ? decoded : canonical.string();
}

// Every web view of a host by the name actions know it by.
template <class F>
void ForEachView(TQXBuilder& host, F&& f) {
  f(std::string("Main Web"), host.MainWeb().Browser());
  ForEachOfKind<TBToolWeb>(host.Objects(), [&](TBToolWeb& view) { f(view.ViewName(), view.Browser()); });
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
  for (const CheckDiagnostic& w : result.warnings) {
    for (std::string_view code : kLayoutFaults) {
      if (w.code == code) faults.push_back(w);
    }
  }
  ApplyStatesInCheckMode(host, lines, result, faults);
  if (faults.empty()) return {};
  return file + ":" + std::to_string(faults.front().line) + ": " + faults.front().message;
}

}  // namespace

class ProjectReloader::Impl {
 public:
  Impl(gtk::GtkPlatform& platform, HostOptions options, std::unique_ptr<TQXBuilder>& host, HostHook on_new_host)
      : platform_(platform), options_(std::move(options)), host_(host), on_new_host_(std::move(on_new_host)) {
    folder_ = options_.base_folder;
    if (!folder_.ends_with('/')) folder_ += '/';
    const gint64 start = g_get_monotonic_time();
    watcher_.Watch(
        folder_.substr(0, folder_.size() - 1),
        [](const std::string& folder) { return !IsIgnoredFolderName(fs::path(folder).filename().string()); },
        [this](const std::string& path) { Changed(path); });
    if (trace::Tracing()) {
      trace::Write("watch", std::to_string(watcher_.FolderCount()) + " folders of " + folder_ + " (" +
                                 std::to_string((g_get_monotonic_time() - start) / 1000) + " ms)");
    }
  }
  ~Impl() {
    if (settle_source_) g_source_remove(settle_source_);
    if (restore_source_) g_source_remove(restore_source_);
    if (overlay_) gtk_widget_destroy(overlay_);
  }

  // A project that did not load at start: its error shows until a save
  // mends it.
  void StartBroken(const std::string& message) { ShowError(message); }

 private:
  struct ScrollQuery {
    std::weak_ptr<int> alive;
    Impl* impl;
    std::string view;
  };

  void AskScrollPositions() {
    scrolls_.clear();
    if (!host_) return;
    ForEachView(*host_, [&](const std::string& name, IBrowser& browser) {
      auto* native = dynamic_cast<gtk::GtkBrowser*>(&browser);
      if (native == nullptr || native->View() == nullptr) return;
      webkit_web_view_evaluate_javascript(native->View(), "scrollX + ',' + scrollY", -1, nullptr, nullptr, nullptr,
                                          &Impl::ScrollAnswered, new ScrollQuery{alive_, this, name});
    });
  }

  static void ScrollAnswered(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<ScrollQuery> query(static_cast<ScrollQuery*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (error != nullptr) g_error_free(error);
    if (value == nullptr) return;
    if (!query->alive.expired() && jsc_value_is_string(value)) {
      char* text = jsc_value_to_string(value);
      if (text != nullptr && std::string(text) != "0,0") query->impl->scrolls_[query->view] = text;
      g_free(text);
    }
    g_object_unref(value);
  }

  // Once the view's page has loaded, it is scrolled where it was.
  static void ScrollWhenLoaded(IBrowser& browser, const std::string& where) {
    auto* native = dynamic_cast<gtk::GtkBrowser*>(&browser);
    if (native == nullptr || native->View() == nullptr) return;
    auto* script = new std::string("scrollTo(" + where + ")");
    g_signal_connect_data(
        native->View(), "load-changed",
        G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
          if (event != WEBKIT_LOAD_FINISHED) return;
          const std::string code = *static_cast<std::string*>(data);
          g_signal_handlers_disconnect_by_data(view, data);
          webkit_web_view_evaluate_javascript(view, code.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
        }),
        script, +[](gpointer data, GClosure*) { delete static_cast<std::string*>(data); }, GConnectFlags(0));
  }

  void Changed(const std::string& path) {
    const ProjectChange change = ClassifyProjectChange(folder_, path);
    if (change == ProjectChange::None) return;
    if (change == ProjectChange::Project) {
      // Where each view is scrolled, asked now: the answers come while
      // the change settles.
      if (!project_changed_) AskScrollPositions();
      project_changed_ = true;
    }
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(path, ec);
    changed_pages_.insert(ec ? path : canonical.string());
    // A save in several writes (or several files saved together) reloads
    // once, when the writes have stopped for a moment.
    // A page reloaded half-written is reloaded again at its next write, so
    // pages wait less than the project, which is read twice and swapped.
    if (settle_source_) g_source_remove(settle_source_);
    settle_source_ = g_timeout_add(project_changed_ ? kSettleMs : kPageSettleMs, &Impl::Settled, this);
  }

  static gboolean Settled(gpointer self) {
    auto& me = *static_cast<Impl*>(self);
    me.settle_source_ = 0;
    const bool project = std::exchange(me.project_changed_, false) || !me.host_;
    std::set<std::string> pages = std::move(me.changed_pages_);
    me.changed_pages_.clear();
    if (project) {
      me.Reload();
    } else {
      me.ReloadPages(pages);
    }
    return G_SOURCE_REMOVE;
  }

  // Only the views that show a changed page (or, for a style sheet, script
  // or picture of the pages, every view showing a project page) reload,
  // in the window as it is.
  void ReloadPages(const std::set<std::string>& changed) {
    bool assets = false;
    for (const std::string& path : changed) {
      const std::string ext = LowerName(fs::path(path).extension().string());
      assets = assets || (ext != ".htm" && ext != ".html");
    }
    ForEachView(*host_, [&](const std::string& name, IBrowser& browser) {
      const std::string file = FileOfAddress(browser.LocationURL());
      if (file.empty()) return;
      const bool shows = changed.contains(file) || (assets && StartsWith(file, folder_));
      if (!shows) return;
      if (trace::Tracing()) trace::Write("reload page", file + " in " + name);
      browser.Refresh();
    });
  }

  void Reload() {
    const gint64 start = g_get_monotonic_time();
    const std::string stamp = ProjectStamp(folder_);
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
    // broken, leave no window at all. Its event comes; wait for it.
    if (ProjectStamp(folder_) != stamp) {
      project_changed_ = true;
      if (!settle_source_) settle_source_ = g_timeout_add(kSettleMs, &Impl::Settled, this);
      return;
    }
    Rect bounds;
    std::string state;
    places_.clear();
    if (host_) {
      bounds = host_->Window().GetBounds();
      state = host_->CurrentStateName;
      // Where each view is, to come back to.
      ForEachView(*host_, [&](const std::string& name, IBrowser& browser) {
        places_.emplace_back(name, browser.LocationURL());
      });
    }
    const bool had_host = host_ != nullptr;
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
    restore_bounds_valid_ = had_host;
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
      if (me.restore_bounds_valid_) {
        me.host_->SetHostBounds(Rect::FromBounds(me.restore_bounds_.left, me.restore_bounds_.top, width, height));
      }
      // Each view goes back to the page it showed, when that was another
      // than the one it starts with.
      ForEachView(*me.host_, [&](const std::string& name, IBrowser& browser) {
        for (const auto& [view, url] : me.places_) {
          if (view != name || url.empty()) continue;
          const auto scroll = me.scrolls_.find(name);
          if (url != browser.LocationURL()) {
            if (trace::Tracing()) trace::Write("reload place", name + " back to " + url);
            browser.Navigate(url);
          }
          if (scroll != me.scrolls_.end()) {
            if (trace::Tracing()) trace::Write("reload place", name + " scrolled to " + scroll->second);
            ScrollWhenLoaded(browser, scroll->second);
          }
        }
      });
      me.scrolls_.clear();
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
    gtk_label_set_line_wrap(GTK_LABEL(label_), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(label_), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_xalign(GTK_LABEL(label_), 0);
    if (host_) {
      // As wide as the window, just below it (above it when the screen
      // ends there): it never covers the window's buttons.
      const Rect r = host_->Window().GetBounds();
      gtk_widget_set_size_request(label_, std::max(120, r.Width() - 20), -1);
      gtk_window_resize(GTK_WINDOW(overlay_), 1, 1);  // shrink to the new text
      int height = 0;
      gtk_widget_get_preferred_height(overlay_, nullptr, &height);
      GdkRectangle monitor{0, 0, 0, 0};
      if (GdkMonitor* m = gdk_display_get_monitor_at_point(gdk_display_get_default(), r.left, r.top)) {
        gdk_monitor_get_geometry(m, &monitor);
      }
      const int screen_height = monitor.y + monitor.height;
      const int y = r.bottom + 2 + height <= screen_height ? r.bottom + 2 : std::max(0, r.top - height - 2);
      gtk_window_move(GTK_WINDOW(overlay_), r.left, y);
    } else {
      gtk_widget_set_size_request(label_, 600, -1);
      gtk_window_resize(GTK_WINDOW(overlay_), 1, 1);
      gtk_window_move(GTK_WINDOW(overlay_), 0, 0);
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
  std::string folder_;
  gtk::GtkFolderWatcher watcher_;
  bool project_changed_ = false;
  std::set<std::string> changed_pages_;
  guint settle_source_ = 0;
  guint restore_source_ = 0;
  std::vector<std::pair<std::string, std::string>> places_;
  std::map<std::string, std::string> scrolls_;  // view name -> "x,y"
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  Rect restore_bounds_;
  bool restore_bounds_valid_ = false;
  std::string restore_state_;
  std::string normal_state_;
  GtkWidget* overlay_ = nullptr;
  GtkWidget* label_ = nullptr;
};

ProjectReloader::ProjectReloader(gtk::GtkPlatform& platform, HostOptions options,
                                 std::unique_ptr<TQXBuilder>& host, HostHook on_new_host)
    : impl_(std::make_unique<Impl>(platform, std::move(options), host, std::move(on_new_host))) {}

ProjectReloader::~ProjectReloader() = default;

void ProjectReloader::StartBroken(const std::string& message) { impl_->StartBroken(message); }

}  // namespace ambrelet
