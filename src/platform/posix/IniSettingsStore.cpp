#include "platform/posix/IniSettingsStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "base/FileUtil.h"
#include "base/XdgFolders.h"

namespace ambrelet {

namespace {

// Sections in file order, each with its values in file order. A line that
// is no value of ours (another program's hand edit, a damaged line) is kept
// verbatim where it stood, so a save loses nothing of other sections.
struct Entry {
  std::string name, value;
  std::optional<std::string> verbatim;
};
using Section = std::vector<Entry>;
struct SectionData {
  std::optional<std::string> name;  // none: the lines before the first header
  std::optional<std::string> verbatim_header;
  Section entries;
};
using IniData = std::vector<SectionData>;

// Characters that would change how a line reads are written as %XX.
std::string Escape(const std::string& text, bool is_name) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    bool escape = c < 0x20 || c == 0x7F || c == '%';
    if (is_name) {
      escape = escape || c == '=' || c == '[' || c == ']' || (i == 0 && (c == ';' || c == '#'));
    }
    if (escape) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unescape(const std::string& text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

// Parses the whole file in one pass; a line that does not read is kept
// as it is. Names are found through an index, so a section with very many
// values is read in linear time.
void Parse(std::string_view text, IniData& data) {
  data.clear();
  data.push_back({});
  std::unordered_map<std::string, std::size_t> index;  // the current section's values
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view view = text.substr(pos, end - pos);
    pos = end + 1;
    if (!view.empty() && view.back() == '\r') view.remove_suffix(1);
    if (view.empty()) continue;
    const std::string line(view);
    Section& current = data.back().entries;
    if (line[0] == ';' || line[0] == '#') {
      current.push_back({{}, {}, line});
      continue;
    }
    std::string name, value;
    if (line[0] == '[') {
      index.clear();
      if (line.size() >= 2 && line.back() == ']' && Unescape(line.substr(1, line.size() - 2), name)) {
        data.push_back({name, std::nullopt, {}});
      } else {
        // A damaged header starts a section nobody can address, so the
        // values below it cannot be mistaken for the previous section's.
        data.push_back({std::nullopt, line, {}});
      }
      continue;
    }
    const auto eq = line.find('=');
    if (eq == std::string::npos || !data.back().name || !Unescape(line.substr(0, eq), name) ||
        !Unescape(line.substr(eq + 1), value)) {
      current.push_back({{}, {}, line});
      continue;
    }
    // A name given twice keeps its first place and its last value.
    const auto [it, added] = index.try_emplace(name, current.size());
    if (added) {
      current.push_back({std::move(name), std::move(value), std::nullopt});
    } else {
      current[it->second].value = std::move(value);
    }
  }
}

// A file that is there but cannot be read (another user's, a folder in its
// place) is never replaced: a save would lose every other program's values.
enum class LoadStatus { Read, Missing, Unreadable };

LoadStatus Load(const std::string& path, IniData& data) {
  data.clear();
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return errno == ENOENT ? LoadStatus::Missing : LoadStatus::Unreadable;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return LoadStatus::Unreadable;
  std::string text;
  text.reserve(static_cast<std::size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return LoadStatus::Unreadable;
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  Parse(text, data);
  return LoadStatus::Read;
}

// Missing or unreadable files read as empty.
IniData Load(const std::string& path) {
  IniData data;
  if (Load(path, data) != LoadStatus::Read) data.clear();
  return data;
}

std::string Serialise(const IniData& data) {
  std::string out;
  std::size_t size = 0;
  for (const SectionData& section : data) {
    for (const Entry& entry : section.entries) size += entry.name.size() + entry.value.size() + 2;
  }
  out.reserve(size + size / 8);
  for (const SectionData& section : data) {
    if (section.name) out += "[" + Escape(*section.name, true) + "]\n";
    if (section.verbatim_header) out += *section.verbatim_header + "\n";
    for (const Entry& entry : section.entries) {
      out += entry.verbatim ? *entry.verbatim : Escape(entry.name, true) + "=" + Escape(entry.value, false);
      out += "\n";
    }
    if (section.name || section.verbatim_header || !section.entries.empty()) out += "\n";
  }
  return out;
}

// Temporary files of our own naming (the file's name, ".tmp-" or, as
// earlier versions wrote them, ".", then six letters or digits from
// mkstemp) that a killed save left behind. A younger one may belong to a
// save that is running in another process right now.
void RemoveStaleTemporaryFiles(const std::string& path) {
  constexpr int kStaleSeconds = 60;
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  auto ours = [&](const std::string& name) {
    for (const std::string& prefix : {base + ".tmp-", base + "."}) {
      if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
      if (std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                      [](unsigned char c) { return std::isalnum(c) != 0; })) {
        return true;
      }
    }
    return false;
  };
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  const time_t now = time(nullptr);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!ours(name)) continue;
    struct stat st {};
    if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != getuid()) {
      continue;
    }
    if (now - st.st_mtime < kStaleSeconds) continue;
    unlinkat(dirfd(dir), name.c_str(), 0);
  }
  closedir(dir);
}

// The whole file is replaced in one rename: a reader sees the old or the
// new file, never a part. A new file is the user's alone; an existing one
// keeps the permissions it had, as a save must not change who may read it.
bool Save(const std::string& path, const IniData& data) {
  RemoveStaleTemporaryFiles(path);
  if (!ForceFolders(FolderOf(path), 0700)) return false;
  struct stat st {};
  const mode_t mode = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : 0600;
  try {
    WriteFileAtomically(path, Serialise(data), mode);
  } catch (const Error&) {
    return false;
  }
  return true;
}

// Read, change and replace happen under an exclusive lock on the folder
// that holds the settings, so two programs saving at once each see the
// other's values, and no lock file is left behind (an uninstall leaves
// the user's folders as it found them). Readers need no lock: the rename
// shows them the old file or the new one. A lock that stays taken (a
// program stopped in a debugger) ends the wait after a while: the save
// then fails rather than hanging the window.
class SaveLock {
 public:
  explicit SaveLock(const std::string& path) {
    fd_ = UniqueFd(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd_) return;
    constexpr auto kStep = std::chrono::milliseconds(2);
    constexpr int kSteps = 5000 / 2;
    for (int i = 0; i < kSteps; ++i) {
      if (::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) {
        held_ = true;
        return;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) return;
      std::this_thread::sleep_for(kStep);
    }
  }
  ~SaveLock() {
    if (held_) ::flock(fd_.get(), LOCK_UN);
  }
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;
  bool Held() const { return held_; }

 private:
  UniqueFd fd_;
  bool held_ = false;
};

}  // namespace

IniSettingsStore::IniSettingsStore() : path_(DefaultPath()) {}
IniSettingsStore::IniSettingsStore(std::string path) : path_(std::move(path)) {}

std::string IniSettingsStore::DefaultPath() { return XdgConfigHome() + "/Ambrelets/settings.ini"; }

std::optional<std::string> IniSettingsStore::Read(const std::string& section, const std::string& name) {
  const IniData data = Load(path_);
  for (const SectionData& s : data) {
    if (s.name != section) continue;
    for (const Entry& entry : s.entries) {
      if (!entry.verbatim && entry.name == name) return entry.value;
    }
  }
  return std::nullopt;
}

bool IniSettingsStore::Write(const std::string& section, const std::string& name,
                             const std::string& value) {
  if (!ForceFolders(FolderOf(path_), 0700)) return false;
  SaveLock lock(path_);
  if (!lock.Held()) return false;
  IniData data;
  if (Load(path_, data) == LoadStatus::Unreadable) return false;
  Section* target = nullptr;
  for (SectionData& s : data) {
    if (s.name == section) target = &s.entries;
  }
  if (target == nullptr) {
    data.push_back({section, std::nullopt, {}});
    target = &data.back().entries;
  }
  bool found = false;
  for (Entry& entry : *target) {
    if (!entry.verbatim && entry.name == name) {
      // The same text again (a field left without a change) costs no write.
      if (entry.value == value) return true;
      entry.value = value;
      found = true;
    }
  }
  if (!found) target->push_back({name, value, std::nullopt});
  return Save(path_, data);
}

std::vector<std::string> IniSettingsStore::Sections() {
  std::vector<std::string> names;
  for (const SectionData& s : Load(path_)) {
    if (s.name) names.push_back(*s.name);
  }
  return names;
}

bool IniSettingsStore::RemoveSection(const std::string& section) {
  // A file that cannot be read is never rewritten, so the other sections
  // cannot be lost; it has no section of ours to remove either.
  IniData data;
  if (Load(path_, data) != LoadStatus::Read) return true;
  if (std::none_of(data.begin(), data.end(), [&](const SectionData& s) { return s.name == section; })) return true;
  SaveLock lock(path_);
  if (!lock.Held()) return false;
  const LoadStatus status = Load(path_, data);
  if (status == LoadStatus::Missing) return true;
  if (status == LoadStatus::Unreadable) return false;
  const auto removed = std::erase_if(data, [&](const SectionData& s) { return s.name == section; });
  return removed == 0 || Save(path_, data);
}

}  // namespace ambrelet
