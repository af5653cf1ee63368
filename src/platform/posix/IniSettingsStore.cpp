#include "platform/posix/IniSettingsStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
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

// Parses the whole file; a line that does not read is kept as it is.
void Parse(const std::string& text, IniData& data) {
  data.clear();
  data.push_back({});
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    Section& current = data.back().entries;
    if (line[0] == ';' || line[0] == '#') {
      current.push_back({{}, {}, line});
      continue;
    }
    std::string name, value;
    if (line[0] == '[') {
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
    bool replaced = false;
    for (auto& entry : current) {
      if (!entry.verbatim && entry.name == name) {
        entry.value = value;
        replaced = true;
      }
    }
    if (!replaced) current.push_back({name, value, std::nullopt});
  }
}

// Missing or unreadable files read as empty.
IniData Load(const std::string& path) {
  IniData data;
  std::ifstream file(path, std::ios::binary);
  if (!file) return data;
  std::ostringstream text;
  text << file.rdbuf();
  if (!file.good() && !file.eof()) return {};
  Parse(text.str(), data);
  return data;
}

std::string Serialise(const IniData& data) {
  std::string out;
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
  IniData data = Load(path_);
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
  // A file that cannot be read has no section to remove and is never
  // rewritten, so the other sections cannot be lost.
  IniData data = Load(path_);
  const auto removed = std::erase_if(data, [&](const SectionData& s) { return s.name == section; });
  return removed == 0 || Save(path_, data);
}

}  // namespace ambrelet
