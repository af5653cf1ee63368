#include "platform/gtk/GtkFileFilter.h"

#include <glib/gstdio.h>

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "base/WebAddress.h"
#include "platform/gtk/GRef.h"

namespace ambrelet::gtk {
namespace {

namespace fs = std::filesystem;

// The file: address of a folder as the engine spells the loads below it,
// escaped for the rule list's regular expressions.
std::string Escaped(const std::string& address) {
  std::string pattern = "^";
  for (const char c : address) {
    if (std::string_view(".*+?()[]{}^$|\\").find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

// The patterns of the addresses below folder, one per spelling in use: the
// engine's (kept sub-delimiters such as "(" and "!", as the toolkit writes
// file addresses) and the runtime's own (FileAddressOf, every byte but
// letters, digits and "-._~/" escaped, as <_currentdir_> addresses are
// made). A folder named "Project (2)" is spelt both ways.
std::vector<std::string> FolderPatterns(const std::string& folder) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  std::vector<std::string> patterns;
  GChars uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  if (!uri.get()) return patterns;
  patterns.push_back(Escaped(uri.str()));
  const std::string own = Escaped(FileAddressOf(path));
  if (own != patterns.front()) patterns.push_back(own);
  return patterns;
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

// The symbolic links inside folder that lead out of it (the rules see
// addresses only, and the engine follows links). The walk is bounded so
// that a huge folder cannot hold up the first page.
std::vector<std::string> LinksLeadingOut(const std::string& folder, const fs::path& real_folder) {
  constexpr int kMostEntries = 50000;
  std::vector<std::string> links;
  std::error_code error;
  fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
  int seen = 0;
  for (; !error && walk != fs::recursive_directory_iterator() && ++seen < kMostEntries; walk.increment(error)) {
    std::error_code status_error;
    if (!walk->is_symlink(status_error)) continue;
    const fs::path target = fs::weakly_canonical(walk->path(), status_error);
    const auto [end, _] = std::mismatch(real_folder.begin(), real_folder.end(), target.begin(), target.end());
    if (status_error || end != real_folder.end()) links.push_back(walk->path().string());
  }
  return links;
}

std::string JsonText(const std::string& text) {
  std::string json;
  for (const char c : text) {
    if (c == '\\' || c == '"') json += '\\';
    json += c;
  }
  return json;
}

std::string Rule(const std::string& pattern, const char* action) {
  return R"(,{"trigger":{"url-filter":")" + JsonText(pattern) +
         R"(","url-filter-is-case-sensitive":true},"action":{"type":")" + action + R"("}})";
}

}  // namespace

std::string FileFilterRules(const std::string& folder) {
  std::string rules = R"([{"trigger":{"url-filter":"^file:"},"action":{"type":"block"}})";
  std::error_code error;
  fs::path real = fs::weakly_canonical(folder, error);
  if (error) real.clear();
  for (const std::string& spelling : {folder, real.string()}) {
    if (spelling.empty()) continue;
    for (const std::string& pattern : FolderPatterns(spelling)) rules += Rule(pattern, "ignore-previous-rules");
  }
  // Below a link that leads out, nothing loads (as a folder, and as a file).
  if (!real.empty()) {
    fs::path real_folder = real.lexically_normal();
    if (!real_folder.has_filename()) real_folder = real_folder.parent_path();
    for (const std::string& link : LinksLeadingOut(folder, real_folder)) {
      // The link as its address spells it below the folder as written and
      // below the folder's real path.
      const fs::path inside = fs::path(link).lexically_relative(folder);
      for (const fs::path& spelling : {fs::path(link), real_folder / inside}) {
        for (const std::string& pattern : FolderPatterns(spelling.string())) {
          const std::string bare = pattern.substr(0, pattern.size() - 1);
          rules += Rule(bare + "[/?#]", "block");
          rules += Rule(bare + "$", "block");
        }
      }
    }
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
