/*
 * Undoes an installation from its setup log, acting only inside folders it was told to trust. Run
 * reads the log, then decides before removing anything which menu and desktop entries, program
 * groups and submenu files belong to this installation. It does this by reading their Exec or
 * owner lines. It then walks the log entries newest first and removes each through
 * descriptor-relative calls that do not follow links, recording one UninstallStep per entry. If
 * any step failed, the log, the Uninstall program and the uninstall entry are reported as kept for
 * a retry. Otherwise they are removed last, followed by the installed folder when the log lists
 * it. ForgetInstallation cleans up entries pointing into a folder whose log is already gone.
 */
#include "installer/TUninstaller.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <map>
#include <set>
#include <string_view>

#include "base/FileUtil.h"
#include "installer/DesktopEntry.h"
#include "base/Errors.h"

namespace ambrelet {

namespace {

using Item = UninstallStep::Item;
using Outcome = UninstallStep::Outcome;
using Why = UninstallStep::Why;

// A desktop entry is a few hundred bytes; a larger file is not one of ours.
constexpr off_t kLargestDesktopEntry = 64 * 1024;
// How deep empty folders below a listed folder are pruned.
constexpr int kPruneDepth = 32;
// How many of a kept folder's own files the report names.
constexpr std::size_t kNamesShown = 5;

// The path with ".", ".." and doubled separators resolved by text alone;
// empty when it is not absolute. A '\' is a separator, as in every path an
// Ambrelet names.
std::string Lexical(std::string path) {
  // For example, "\opt\App\..\App\" becomes "/opt/App". A relative path such as "App/run" gives
  // "".
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty() || path[0] != '/') return {};
  // The trailing slash that lexically_normal can leave is trimmed below, except for "/" itself.
  std::string normal = std::filesystem::path(path).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

// The forms under which the log may name a trusted folder: as given, and
// with its links resolved (the folder itself may lie behind a link).
std::vector<std::string> NamesOf(const std::string& folder) {
  std::vector<std::string> names;
  const std::string given = Lexical(folder);
  // The given form comes first. The resolved form is added only when it differs, and is the only
  // form for a relative folder that exists.
  if (!given.empty()) names.push_back(given);
  // realpath fails for a missing folder, which then has just its lexical form, or none if
  // relative.
  if (char* real = ::realpath(folder.c_str(), nullptr)) {
    if (names.empty() || names[0] != real) names.emplace_back(real);
    std::free(real);
  }
  return names;
}

// The part of path below one of the names ("" for the folder itself).
std::optional<std::string> Below(const std::string& path, const std::vector<std::string>& names) {
  // The first matching name wins. The prefix includes the slash, so "/opt/AppX/run" is not below
  // "/opt/App", while "/opt/App/bin/run" gives "bin/run".
  for (const std::string& name : names) {
    if (path == name) return std::string();
    const std::string prefix = name == "/" ? name : name + "/";
    if (path.compare(0, prefix.size(), prefix) == 0) return path.substr(prefix.size());
  }
  return std::nullopt;
}

// Empty parts are dropped: "a//b/" gives {"a", "b"} and "" gives {}.
std::vector<std::string> Components(const std::string& relative) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= relative.size() && !relative.empty()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    if (end > start) parts.push_back(relative.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The arguments of a desktop entry's Exec line (the program first), with
// the entry's string escapes, the quoting and "%%" undone; empty when it
// has none or its quoting is broken.
std::vector<std::string> ExecArguments(const std::string& entry) {
  std::string value;
  std::size_t pos = 0;
  // Only the first Exec= line with a non-empty value is used; an empty "Exec=" lets the search go
  // on to a later one.
  while (pos < entry.size() && value.empty()) {
    std::size_t end = entry.find('\n', pos);
    if (end == std::string::npos) end = entry.size();
    std::string line = entry.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("Exec=", 0) == 0) value = line.substr(5);
    pos = end + 1;
  }
  // The string escapes of every value come first; what they leave is then
  // read with the quoting rules of Exec.
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char next = i + 1 < value.size() ? value[i + 1] : '\0';
    if (value[i] != '\\' || next == '\0' || std::string_view("sntr\\").find(next) == std::string_view::npos) {
      text += value[i];
      continue;
    }
    text += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : '\\';
    ++i;
  }
  std::vector<std::string> args;
  std::size_t i = 0;
  // Splits on spaces outside double quotes. For example, "/opt/My App/run" %f gives {"/opt/My
  // App/run", "%f"}.
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    std::string arg;
    if (text[i] == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        // Inside quotes, a backslash makes the next character literal, so \" keeps a quote in the
        // argument.
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        arg += text[i];
      }
      // The post-increment also steps over the closing quote.
      if (i++ >= text.size()) return {};  // no closing quote
    } else {
      for (; i < text.size() && text[i] != ' '; ++i) arg += text[i];
    }
    std::string literal;
    // "%%" becomes "%". Field codes such as %f stay as arguments of their own.
    for (std::size_t k = 0; k < arg.size(); ++k) {
      literal += arg[k];
      if (arg[k] == '%' && k + 1 < arg.size() && arg[k + 1] == '%') ++k;
    }
    args.push_back(literal);
  }
  return args;
}

UniqueFd OpenFolder(const std::string& path) {
  // Follows links anywhere in the path; used only for the trusted top folders.
  return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

UniqueFd OpenFolderAt(int dirfd, const std::string& name) {
  // O_NOFOLLOW makes a link as the last name fail with ELOOP, which RemoveBelow reports as a
  // skipped link.
  return UniqueFd(::openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Reads a small regular file below dirfd without following a link.
std::optional<std::string> ReadEntryAt(int dirfd, const std::string& name) {
  UniqueFd fd(::openat(dirfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  // fstat checks the descriptor that is read, so the size and kind apply to the same file. Links,
  // non-regular files and anything over 64 KiB give nullopt.
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLargestDesktopEntry) {
    return std::nullopt;
  }
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  // A read shorter than the size fstat gave yields nullopt.
  if (ReadFull(fd.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) return std::nullopt;
  return text;
}

std::vector<std::string> NamesIn(int dirfd) {
  std::vector<std::string> names;
  // A duplicate is handed to fdopendir because closedir closes it, and the caller keeps using
  // dirfd.
  const int copy = ::dup(dirfd);
  if (copy < 0) return names;
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    ::close(copy);
    return names;
  }
  ::rewinddir(dir);
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  // Sorted so removals happen in a fixed order and the kept-files report lists names
  // alphabetically.
  std::sort(names.begin(), names.end());
  return names;
}

// Removes the folders below dirfd that hold nothing but empty folders:
// Setup makes them for files in subfolders without listing them.
void PruneEmptyFolders(int dirfd, int depth) {
  // The depth limit ends the recursion in very deep trees.
  if (depth > kPruneDepth) return;
  for (const std::string& name : NamesIn(dirfd)) {
    struct stat st {};
    // Only real folders are entered; links to folders are left alone.
    if (::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) continue;
    UniqueFd child = OpenFolderAt(dirfd, name);
    if (!child) continue;
    // Children are pruned first so this folder may be empty when its removal is tried. The result
    // is not checked, and a folder still holding files stays.
    PruneEmptyFolders(child.get(), depth + 1);
    ::unlinkat(dirfd, name.c_str(), AT_REMOVEDIR);
  }
}

// The temporary copies "<name>.tmp-XXXXXX" a killed Setup left beside a
// file it listed: regular files of exactly that naming, nothing else.
void RemoveCopyDebrisAt(int dirfd, const std::string& name) {
  const std::string prefix = name + ".tmp-";
  for (const std::string& entry : NamesIn(dirfd)) {
    // Only exactly six characters after the prefix, all letters or digits, match, e.g.
    // "app.bin.tmp-a1B2c3".
    if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) continue;
    if (!std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; })) {
      continue;
    }
    struct stat st {};
    // Only regular files are removed, not links or folders of that name.
    if (::fstatat(dirfd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
      ::unlinkat(dirfd, entry.c_str(), 0);
    }
  }
}

std::string SomeNames(const std::vector<std::string>& names) {
  std::string text;
  // Seven names give "a, b, c, d, e, … (7)": the first five, then the total.
  for (std::size_t i = 0; i < names.size() && i < kNamesShown; ++i) text += (i ? ", " : "") + names[i];
  if (names.size() > kNamesShown) text += ", … (" + std::to_string(names.size()) + ")";
  return text;
}

// A folder the uninstaller may act in: opened by its trusted path, then
// the parts below it without following links.
struct Place {
  // Compared against log paths. open_path is opened following links; the parts in below are
  // entered without.
  std::vector<std::string> names;  // the forms the log may use for it
  std::string open_path;
  std::vector<std::string> below;
};

Item ItemOf(SetupLogEntry::Kind kind) {
  switch (kind) {
    case SetupLogEntry::Kind::Link: return Item::Link;
    case SetupLogEntry::Kind::CopyFile: return Item::File;
    case SetupLogEntry::Kind::Directory: return Item::Folder;
  }
  // Reached only for a value outside the enumerators.
  return Item::File;
}

// Removes what parts name below the place: every folder on the way is
// entered without following links; the last part is removed itself, a link
// as a link, a folder only when empty.
UninstallStep RemoveBelow(const Place& place, std::vector<std::string> parts, SetupLogEntry::Kind kind,
                          const std::string& shown) {
  UninstallStep step{ItemOf(kind), Outcome::Removed, shown};
  // Overwrites the outcome, reason and detail of the step and returns a copy of it.
  auto result = [&](Outcome outcome, Why why = Why::None, std::string detail = {}) {
    step.outcome = outcome;
    step.why = why;
    step.detail = std::move(detail);
    return step;
  };
  // For example, a group place with below {"Games"} and parts {"App.desktop"} walks to
  // "Games/App.desktop".
  parts.insert(parts.begin(), place.below.begin(), place.below.end());
  UniqueFd dir = OpenFolder(place.open_path);
  // A missing place counts as already gone; any other open error is a failure with the system's
  // text.
  if (!dir) return result(errno == ENOENT ? Outcome::AlreadyGone : Outcome::Failed, Why::SystemError, std::strerror(errno));
  // Every part but the last is entered; the last one is acted on below.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    struct stat st {};
    if (::fstatat(dir.get(), parts[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      return result(errno == ENOENT ? Outcome::AlreadyGone : Outcome::Failed, Why::SystemError, std::strerror(errno));
    }
    // A link on the way stops the step: nothing reached through a link is touched.
    if (S_ISLNK(st.st_mode)) return result(Outcome::Skipped, Why::ThroughLink);
    // A file where a folder should be means the listed item cannot exist there.
    if (!S_ISDIR(st.st_mode)) return result(Outcome::AlreadyGone);
    UniqueFd next = OpenFolderAt(dir.get(), parts[i]);
    if (!next) {
      // ELOOP here means the name turned into a link between fstatat and openat.
      return result(errno == ELOOP ? Outcome::Skipped : Outcome::Failed,
                    errno == ELOOP ? Why::ThroughLink : Why::SystemError, std::strerror(errno));
    }
    dir = std::move(next);
  }
  const std::string& last = parts.back();
  // Leftover temporary copies go first, even when the file itself is already gone.
  if (kind == SetupLogEntry::Kind::CopyFile) RemoveCopyDebrisAt(dir.get(), last);
  struct stat st {};
  if (::fstatat(dir.get(), last.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return result(errno == ENOENT ? Outcome::AlreadyGone : Outcome::Failed, Why::SystemError, std::strerror(errno));
  }
  // A link is removed as a link whatever kind the log gives, and is reported as a Link.
  if (S_ISLNK(st.st_mode)) {
    step.item = Item::Link;
    if (::unlinkat(dir.get(), last.c_str(), 0) != 0) return result(Outcome::Failed, Why::SystemError, std::strerror(errno));
    return result(Outcome::Removed);
  }
  const bool folder = S_ISDIR(st.st_mode);
  // For example, the log lists a file but a folder stands there: it is skipped as the wrong kind.
  if (folder != (kind == SetupLogEntry::Kind::Directory)) return result(Outcome::Skipped, Why::WrongKind);
  if (!folder) {
    if (::unlinkat(dir.get(), last.c_str(), 0) != 0) return result(Outcome::Failed, Why::SystemError, std::strerror(errno));
    return result(Outcome::Removed);
  }
  // First try assumes the folder is empty; if not, empty subfolders are pruned and removal is
  // tried once more.
  if (::unlinkat(dir.get(), last.c_str(), AT_REMOVEDIR) == 0) return result(Outcome::Removed);
  // Both errnos are accepted for a non-empty folder, as POSIX allows rmdir either.
  if (errno != ENOTEMPTY && errno != EEXIST) return result(Outcome::Failed, Why::SystemError, std::strerror(errno));
  UniqueFd inside = OpenFolderAt(dir.get(), last);
  if (inside) PruneEmptyFolders(inside.get(), 0);
  if (::unlinkat(dir.get(), last.c_str(), AT_REMOVEDIR) == 0) return result(Outcome::Removed);
  if (errno != ENOTEMPTY && errno != EEXIST) return result(Outcome::Failed, Why::SystemError, std::strerror(errno));
  // A folder still holding files is kept, with up to five of its names in the detail.
  return result(Outcome::Kept, Why::HoldsOtherFiles, inside ? SomeNames(NamesIn(inside.get())) : std::string());
}

std::string Parent(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // "/a/b" gives "/a", "/a" gives "/", and a path without a slash gives "".
  return slash == 0 ? "/" : path.substr(0, slash);
}

// With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is returned.
std::string LastPart(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

bool UninstallReport::Complete() const {
  // An entry another installation has taken over is not this one's to
  // remove; everything else skipped or kept means something of it stayed.
  return std::none_of(steps.begin(), steps.end(), [](const UninstallStep& s) {
    // Removed and AlreadyGone never spoil completeness. A Failed step always does, and Skipped or
    // Kept steps do unless they are the two expected reasons.
    return s.outcome == Outcome::Failed || (s.outcome == Outcome::Skipped && s.why != Why::OtherInstallation) ||
           (s.outcome == Outcome::Kept && s.why != Why::HoldsOtherFiles);
  });
}

TUninstaller::TUninstaller(UninstallPlaces places, ISettingsStore& registry)
    : places_(std::move(places)), registry_(registry) {}

void TUninstaller::Load() {
  // ReadSetupLog throws an Error naming the file when it cannot be read or parsed.
  log_ = ReadSetupLog(places_.installed_folder + "/" + kSetupLogName);
  loaded_ = true;
}

// Falls back to the section key when the log has an empty NAME=.
std::string TUninstaller::Title() const { return log_.name.empty() ? log_.key : log_.name; }

std::string TUninstaller::Language() const {
  // Before Load there is no key to look up, so English is used. Only a stored "German" gives
  // German.
  if (!loaded_) return "English";
  const auto language = registry_.Read(log_.key, "Language");
  return language && *language == "German" ? "German" : "English";
}

UninstallReport TUninstaller::Run() {
  // Loads on demand, so a missing or malformed log throws from Run before anything is removed.
  if (!loaded_) Load();
  UninstallReport report;
  const Place root{NamesOf(places_.installed_folder), places_.installed_folder, {}};
  std::set<std::string> programs;  // this installation's Uninstall under every name of the folder
  // This installation's Uninstall under each form of the folder name. It is matched against
  // UninstallString before the entry is removed.
  for (const std::string& name : root.names) programs.insert(Lexical(name + "/" + kUninstallProgram));

  // Decided before anything is removed: a menu or desktop entry the log
  // names is ours when its Exec names something inside the installed
  // folder (the program, Uninstall, the readme); a program group folder is
  // ours when it held such an entry. A group shared with other
  // applications thus loses only this installation's entries.
  const std::vector<std::string> applications = NamesOf(places_.applications_folder);
  const std::vector<std::string> desktops = NamesOf(places_.desktop_folder);
  std::map<std::string, std::pair<Place, std::string>> owned_links;  // path -> folder, name
  std::map<std::string, std::string> owned_groups;                   // path -> name below applications
  // First pass: only link entries ending in ".desktop" can be menu or desktop entries.
  for (const SetupLogEntry& entry : log_.entries) {
    const std::string path = Lexical(entry.path);
    if (entry.kind != SetupLogEntry::Kind::Link || !EndsWith(path, ".desktop")) continue;
    const std::string folder = Parent(path);
    // The comparison with an empty string is true only when the folder equals the desktop itself.
    // Likewise, in_group needs exactly one level below the applications folder.
    const bool on_desktop = Below(folder, desktops) == std::string();
    const bool in_group = Below(Parent(folder), applications) == std::string();
    if (!on_desktop && !in_group) continue;
    // A group place opens the applications folder and enters the group by name, so a group that is
    // a link opens nothing and is skipped.
    const Place place = on_desktop ? Place{desktops, places_.desktop_folder, {}}
                                   : Place{{}, places_.applications_folder, {LastPart(folder)}};
    UniqueFd dir = OpenFolder(place.open_path);
    if (dir && !place.below.empty()) dir = OpenFolderAt(dir.get(), place.below[0]);
    const auto text = dir ? ReadEntryAt(dir.get(), LastPart(path)) : std::nullopt;
    if (!text) continue;
    const std::vector<std::string> args = ExecArguments(*text);
    // Ours when any argument lies strictly inside the installed folder: "/opt/App/run" counts,
    // "/opt/App" itself does not, and relative arguments never do.
    const bool ours = std::any_of(args.begin(), args.end(), [&](const std::string& arg) {
      const auto inside = Below(Lexical(arg), root.names);
      return inside && !inside->empty();
    });
    if (!ours) continue;
    owned_links.emplace(path, std::make_pair(place, LastPart(path)));
    // A group becomes ours through any one owned entry; emplace keeps the first record for it.
    if (in_group) owned_groups.emplace(folder, LastPart(folder));
  }

  // The group's submenu files are ours when they name the installed folder.
  const std::vector<std::string> merges = NamesOf(places_.menu_merge_folder);
  const std::vector<std::string> directories = NamesOf(places_.directory_entries_folder);
  for (const SetupLogEntry& entry : log_.entries) {
    const std::string path = Lexical(entry.path);
    if (entry.kind != SetupLogEntry::Kind::Link || path.empty()) continue;
    const std::string folder = Parent(path), name = LastPart(path);
    // An unset place has no names, so the empty check keeps it from matching anything.
    const bool merge = !merges.empty() && Below(folder, merges) == std::string() && EndsWith(name, ".menu");
    const bool directory =
        !directories.empty() && Below(folder, directories) == std::string() && EndsWith(name, ".directory");
    if (!merge && !directory) continue;
    const Place place = merge ? Place{merges, places_.menu_merge_folder, {}}
                              : Place{directories, places_.directory_entries_folder, {}};
    UniqueFd dir = OpenFolder(place.open_path);
    const auto text = dir ? ReadEntryAt(dir.get(), name) : std::nullopt;
    if (!text) continue;
    const bool ours = std::any_of(root.names.begin(), root.names.end(), [&](const std::string& installed) {
      const std::string line = merge ? MenuOwnerLine(installed) : DirectoryOwnerLine(installed);
      // The leading "\n" lets the owner line match as the first line. It must be a whole line
      // ending in a newline.
      return ("\n" + *text).find("\n" + line + "\n") != std::string::npos;
    });
    if (ours) owned_links.emplace(path, std::make_pair(place, name));
  }

  bool remove_root = false;
  // The log and Uninstall are left out of the walk and removed last, after the uninstall entry.
  const std::set<std::string> removed_last = {kSetupLogName, kUninstallProgram};
  // In log order, newest first, so files are removed before the folders made to hold them.
  for (const SetupLogEntry& entry : log_.entries) {
    const std::string path = Lexical(entry.path);
    if (path.empty()) {
      // Relative or unreadable paths are reported as logged and never touched.
      report.steps.push_back({ItemOf(entry.kind), Outcome::Skipped, entry.path, Why::NotAbsolute});
      continue;
    }
    if (const auto rel = Below(path, root.names)) {
      if (rel->empty() && entry.kind == SetupLogEntry::Kind::Directory) {
        // The installed folder itself waits until everything inside it, the log and the program
        // are gone.
        remove_root = true;  // once the log and the program are gone
      } else if (rel->empty()) {
        report.steps.push_back({ItemOf(entry.kind), Outcome::Skipped, path, Why::WrongKind});
      } else if (!removed_last.count(*rel)) {
        // Anything below the installed folder is removed by its relative parts, walked from the
        // trusted root.
        report.steps.push_back(RemoveBelow(root, Components(*rel), entry.kind, path));
      }
    } else if (const auto link = owned_links.find(path); link != owned_links.end()) {
      // An owned entry is removed by name inside its place, never by the path the log gives.
      report.steps.push_back(RemoveBelow(link->second.first, {link->second.second}, entry.kind, path));
    } else if (const auto group = owned_groups.find(path);
               group != owned_groups.end() && entry.kind == SetupLogEntry::Kind::Directory) {
      const Place applications_place{applications, places_.applications_folder, {}};
      report.steps.push_back(RemoveBelow(applications_place, {group->second}, entry.kind, path));
    } else {
      struct stat st {};
      // Anything else is left alone: lstat only tells an already-gone item from one that is
      // skipped.
      const bool gone = ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
      const bool menu_or_desktop = Below(path, applications) || Below(path, desktops);
      report.steps.push_back({ItemOf(entry.kind), gone ? Outcome::AlreadyGone : Outcome::Skipped, path,
                              gone ? Why::None : menu_or_desktop ? Why::OtherInstallation : Why::Outside});
    }
  }

  // What lets the user run Uninstall again stays while something failed.
  const bool failed = std::any_of(report.steps.begin(), report.steps.end(),
                                  [](const UninstallStep& s) { return s.outcome == Outcome::Failed; });
  // The folder under its resolved name, so that removing it never
  // removes a link that leads to it instead.
  const std::string folder = root.names.empty() ? places_.installed_folder : root.names.back();
  // Built from the resolved folder name, the last of root.names, or from the given path when there
  // is none.
  const std::string log_path = folder + "/" + kSetupLogName;
  const std::string program_path = folder + "/" + kUninstallProgram;
  if (failed) {
    // Kept entries let the user run Uninstall again after fixing the failure.
    report.steps.push_back({Item::UninstallEntry, Outcome::Kept, log_.key, Why::RetryLater});
    report.steps.push_back({Item::File, Outcome::Kept, log_path, Why::RetryLater});
    report.steps.push_back({Item::File, Outcome::Kept, program_path, Why::RetryLater});
    return report;
  }

  const auto command = registry_.Read(log_.key, "UninstallString");
  if (!command) {
    report.steps.push_back({Item::UninstallEntry, Outcome::AlreadyGone, log_.key});
  } else if (!programs.count(Lexical(*command))) {
    report.steps.push_back({Item::UninstallEntry, Outcome::Skipped, log_.key, Why::OtherInstallation});
  } else if (registry_.RemoveSection(log_.key)) {
    report.steps.push_back({Item::UninstallEntry, Outcome::Removed, log_.key});
  } else {
    report.steps.push_back({Item::UninstallEntry, Outcome::Failed, log_.key, Why::SystemError,
                            "the uninstall entries cannot be saved"});
  }

  // The log goes before the program; its step is reported even when already gone.
  report.steps.push_back(RemoveBelow(root, {kSetupLogName}, SetupLogEntry::Kind::CopyFile, log_path));
  UninstallStep program =
      RemoveBelow(root, {kUninstallProgram}, SetupLogEntry::Kind::CopyFile, program_path);
  // A missing Uninstall program is not reported at all.
  if (program.outcome != Outcome::AlreadyGone) report.steps.push_back(program);

  if (remove_root) {
    // The parent is opened by path, and the folder itself is removed from it without following a
    // link, under its resolved name.
    const Place above{{}, Parent(folder), {}};
    report.steps.push_back(RemoveBelow(above, {LastPart(folder)}, SetupLogEntry::Kind::Directory, folder));
  }
  return report;
}

// Refuses while the log exists; lstat counts a link, even a dangling one, as present. Otherwise it
// removes desktop and menu entries whose Exec points inside the folder, groups that become empty,
// the submenu files that name the folder, and the uninstall entry when it names this folder's
// Uninstall.
UninstallReport ForgetInstallation(const std::string& key, const UninstallPlaces& places, ISettingsStore& registry) {
  const std::string log_path = places.installed_folder + "/" + kSetupLogName;
  struct stat st {};
  if (::lstat(log_path.c_str(), &st) == 0) {
    throw Error(places.installed_folder + " is still installed; run " + places.installed_folder + "/" +
                kUninstallProgram + " to remove it");
  }
  UninstallReport report;
  // Only the lexical form, since the folder may no longer exist for realpath to resolve.
  const std::vector<std::string> folder = {Lexical(places.installed_folder)};
  if (folder[0].empty()) throw Error("\"" + places.installed_folder + "\" is not a full path");
  const auto ours = [&](int dirfd, const std::string& name) {
    // Only ".desktop" files are read; ReadEntryAt ignores links and large files.
    if (!EndsWith(name, ".desktop")) return false;
    const auto text = ReadEntryAt(dirfd, name);
    if (!text) return false;
    const std::vector<std::string> args = ExecArguments(*text);
    return std::any_of(args.begin(), args.end(), [&](const std::string& arg) {
      const auto inside = Below(Lexical(arg), folder);
      return inside && !inside->empty();
    });
  };
  const auto sweep = [&](const std::string& path, int dirfd) {
    bool removed = false;
    for (const std::string& name : NamesIn(dirfd)) {
      if (!ours(dirfd, name)) continue;
      const bool gone = ::unlinkat(dirfd, name.c_str(), 0) == 0;
      report.steps.push_back({Item::Link, gone ? Outcome::Removed : Outcome::Failed, path + "/" + name,
                              gone ? Why::None : Why::SystemError, gone ? std::string() : std::strerror(errno)});
      // True when at least one entry here was removed; it decides whether the group folder is
      // tried.
      removed = removed || gone;
    }
    return removed;
  };
  // A system install has no desktop folder, so that sweep is skipped.
  if (!places.desktop_folder.empty()) {
    if (UniqueFd desk = OpenFolder(places.desktop_folder)) sweep(places.desktop_folder, desk.get());
  }
  if (UniqueFd apps = OpenFolder(places.applications_folder)) {
    for (const std::string& group : NamesIn(apps.get())) {
      // Links and non-folders among the groups fail to open and are passed over.
      UniqueFd dir = OpenFolderAt(apps.get(), group);
      if (!dir) continue;
      const std::string path = places.applications_folder + "/" + group;
      // The group is removed only after something of ours went from it, and only when empty. A
      // failed removal is not reported.
      if (sweep(path, dir.get()) && ::unlinkat(apps.get(), group.c_str(), AT_REMOVEDIR) == 0) {
        report.steps.push_back({Item::Folder, Outcome::Removed, path});
      }
    }
  }
  // The group's submenu files that name the folder.
  for (const auto& [path, owner] : {std::pair{places.menu_merge_folder, MenuOwnerLine(folder[0])},
                                    std::pair{places.directory_entries_folder, DirectoryOwnerLine(folder[0])}}) {
    UniqueFd dir = path.empty() ? UniqueFd() : OpenFolder(path);
    if (!dir) continue;
    for (const std::string& name : NamesIn(dir.get())) {
      // Only files whose names start with "ambrelet-" are read.
      if (name.rfind("ambrelet-", 0) != 0) continue;
      const auto text = ReadEntryAt(dir.get(), name);
      if (!text || ("\n" + *text).find("\n" + owner + "\n") == std::string::npos) continue;
      const bool gone = ::unlinkat(dir.get(), name.c_str(), 0) == 0;
      report.steps.push_back({Item::Link, gone ? Outcome::Removed : Outcome::Failed, path + "/" + name,
                              gone ? Why::None : Why::SystemError, gone ? std::string() : std::strerror(errno)});
    }
  }
  const auto command = registry.Read(key, "UninstallString");
  if (!command) {
    report.steps.push_back({Item::UninstallEntry, Outcome::AlreadyGone, key});
  } else if (Lexical(*command) != Lexical(places.installed_folder + "/" + kUninstallProgram)) {
    report.steps.push_back({Item::UninstallEntry, Outcome::Skipped, key, Why::OtherInstallation});
  } else if (registry.RemoveSection(key)) {
    report.steps.push_back({Item::UninstallEntry, Outcome::Removed, key});
  } else {
    report.steps.push_back({Item::UninstallEntry, Outcome::Failed, key, Why::SystemError,
                            "the uninstall entries cannot be saved"});
  }
  return report;
}

}  // namespace ambrelet
