#pragma once
// Helpers for the browser tests: a plain top-level window with a GtkFixed
// to put controls on, main-loop pumping, and pages written to a temporary
// folder.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/gtk/GtkNative.h"
#include "platform/ports/Widgets.h"

namespace ambrelet::e2e {

// Runs the main loop until done() holds or the time is up.
inline bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 10000) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

inline void Pump(int ms) {
  PumpUntil([] { return false; }, ms);
}

// A top-level window that child controls can be put on.
class TestHostWindow : public IWidget, public gtk::IGtkNative {
 public:
  TestHostWindow(int width, int height) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
    gtk_window_move(GTK_WINDOW(window_), 0, 0);
    fixed_ = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window_), fixed_);
    gtk_widget_show_all(window_);
  }
  ~TestHostWindow() override { gtk_widget_destroy(window_); }
  GtkWidget* NativeWidget() const override { return window_; }
  GtkWidget* ChildContainer() const override { return fixed_; }
  Rect GetBounds() const override {
    int w, h;
    gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
    return Rect::FromBounds(0, 0, w, h);
  }
  void SetBounds(const Rect& r) override { gtk_window_resize(GTK_WINDOW(window_), r.Width(), r.Height()); }
  bool IsVisible() const override { return true; }
  void SetVisible(bool) override {}
  void BringToFront() override {}
  void Invalidate() override {}

 private:
  GtkWidget* window_;
  GtkWidget* fixed_;
};

// Evaluates a script in the view and returns its value as text.
inline std::string Evaluate(WebKitWebView* view, const std::string& script) {
  struct Result {
    bool done = false;
    std::string text;
  } result;
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* async, gpointer data) {
        auto* out = static_cast<Result*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), async, &error);
        if (value) {
          char* text = jsc_value_to_string(value);
          out->text = text ? text : "";
          g_free(text);
          g_object_unref(value);
        } else {
          out->text = std::string("error: ") + (error ? error->message : "?");
          g_clear_error(&error);
        }
        out->done = true;
      },
      &result);
  PumpUntil([&] { return result.done; });
  return result.text;
}

// A private folder of pages, removed at the end.
class PageFolder {
 public:
  PageFolder() {
    char pattern[] = "/tmp/ambrelet-web-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~PageFolder() { std::filesystem::remove_all(path_); }
  std::string Write(const std::string& name, const std::string& html) const {
    std::string file = path_ + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file) << html;
    return file;
  }
  std::string Uri(const std::string& name) const { return "file://" + path_ + "/" + name; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace ambrelet::e2e
