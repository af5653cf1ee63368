#include "platform/gtk/GtkFileFilter.h"

#include <glib/gstdio.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "platform/gtk/GRef.h"

namespace ambrelet::gtk {
namespace {

namespace fs = std::filesystem;

// The file: address of a folder as the engine spells the loads below it,
// escaped for the rule list's regular expressions.
std::string FolderPattern(const std::string& folder) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  GChars uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  if (!uri.get()) return {};
  std::string pattern = "^";
  for (const char c : uri.str()) {
    if (std::string_view(".*+?()[]{}^$|\\").find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

struct Pending {
  std::string folder;
  std::string store_path;
  WebKitUserContentFilter* filter = nullptr;
  bool done = false;
  std::vector<std::function<void(WebKitUserContentFilter*)>> waiting;
};

// One folder per process: the project's.
Pending* g_filter = nullptr;

void OnSaved(GObject* store, GAsyncResult* result, gpointer) {
  GErrorHolder error;
  g_filter->filter =
      webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, error.out());
  if (!g_filter->filter) g_warning("The rules that keep pages to their folder did not compile: %s",
                                   error.get() ? error.get()->message : "unknown error");
  // The compiled rules are mapped in memory now; their file and its
  // private folder are not needed.
  webkit_user_content_filter_store_remove(
      WEBKIT_USER_CONTENT_FILTER_STORE(store), "files", nullptr,
      [](GObject* source, GAsyncResult* removed, gpointer folder) {
        webkit_user_content_filter_store_remove_finish(WEBKIT_USER_CONTENT_FILTER_STORE(source), removed, nullptr);
        g_rmdir(static_cast<char*>(folder));
        g_free(folder);
        g_object_unref(source);
      },
      g_strdup(g_filter->store_path.c_str()));
  g_filter->done = true;
  for (auto& ready : std::exchange(g_filter->waiting, {})) ready(g_filter->filter);
}

}  // namespace

std::string FileFilterRules(const std::string& folder) {
  std::string rules = R"([{"trigger":{"url-filter":"^file:"},"action":{"type":"block"}})";
  std::vector<std::string> spellings{FolderPattern(folder)};
  std::error_code error;
  const fs::path real = fs::weakly_canonical(folder, error);
  if (!error) spellings.push_back(FolderPattern(real.string()));
  for (const std::string& pattern : spellings) {
    if (pattern.empty()) continue;
    std::string json;
    for (const char c : pattern) {
      if (c == '\\' || c == '"') json += '\\';
      json += c;
    }
    rules += R"(,{"trigger":{"url-filter":")" + json +
             R"(","url-filter-is-case-sensitive":true},"action":{"type":"ignore-previous-rules"}})";
  }
  return rules + "]";
}

void RequestFileFilter(const std::string& folder, std::function<void(WebKitUserContentFilter*)> ready) {
  if (g_filter && g_filter->folder != folder) {
    // Another folder (a project loaded again elsewhere): compile anew.
    if (!g_filter->done) {
      g_filter->waiting.push_back([folder, ready](WebKitUserContentFilter*) { RequestFileFilter(folder, ready); });
      return;
    }
    if (g_filter->filter) webkit_user_content_filter_unref(g_filter->filter);
    delete g_filter;
    g_filter = nullptr;
  }
  if (g_filter) {
    if (g_filter->done) ready(g_filter->filter);
    else g_filter->waiting.push_back(std::move(ready));
    return;
  }
  g_filter = new Pending;
  g_filter->folder = folder;
  g_filter->waiting.push_back(std::move(ready));
  GErrorHolder error;
  GChars store_path(g_dir_make_tmp("ambrelet-rules-XXXXXX", error.out()));
  if (!store_path.get()) {
    g_warning("No folder for the rules that keep pages to their folder: %s", error.get()->message);
    g_filter->done = true;
    for (auto& waiting : std::exchange(g_filter->waiting, {})) waiting(nullptr);
    return;
  }
  g_filter->store_path = store_path.str();
  const std::string rules = FileFilterRules(folder);
  GBytes* bytes = g_bytes_new(rules.data(), rules.size());
  WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(store_path.get());
  webkit_user_content_filter_store_save(store, "files", bytes, nullptr, &OnSaved, nullptr);
  g_bytes_unref(bytes);
}

}  // namespace ambrelet::gtk
