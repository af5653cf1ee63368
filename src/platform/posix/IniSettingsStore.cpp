#include "platform/posix/IniSettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "base/FileUtil.h"
#include "base/XdgFolders.h"

namespace ambrelet {

namespace {

// Sections in file order, each with its values in file order.
using Section = std::vector<std::pair<std::string, std::string>>;
using IniData = std::vector<std::pair<std::string, Section>>;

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

// Parses the whole file; false when it is not a settings file we wrote.
bool Parse(const std::string& text, IniData& data) {
  data.clear();
  std::istringstream in(text);
  std::string line;
  Section* current = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      if (line.back() != ']' || line.size() < 2) return false;
      std::string name;
      if (!Unescape(line.substr(1, line.size() - 2), name)) return false;
      data.emplace_back(name, Section{});
      current = &data.back().second;
      continue;
    }
    const auto eq = line.find('=');
    if (eq == std::string::npos || current == nullptr) return false;
    std::string name, value;
    if (!Unescape(line.substr(0, eq), name) || !Unescape(line.substr(eq + 1), value)) return false;
    bool replaced = false;
    for (auto& entry : *current) {
      if (entry.first == name) {
        entry.second = value;
        replaced = true;
      }
    }
    if (!replaced) current->emplace_back(name, value);
  }
  return true;
}

// Missing, unreadable or malformed files read as empty.
IniData Load(const std::string& path) {
  IniData data;
  std::ifstream file(path, std::ios::binary);
  if (!file) return data;
  std::ostringstream text;
  text << file.rdbuf();
  if (!file.good() && !file.eof()) return {};
  if (!Parse(text.str(), data)) data.clear();
  return data;
}

std::string Serialise(const IniData& data) {
  std::string out;
  for (const auto& [section, values] : data) {
    out += "[" + Escape(section, true) + "]\n";
    for (const auto& [name, value] : values) out += Escape(name, true) + "=" + Escape(value, false) + "\n";
    out += "\n";
  }
  return out;
}

}  // namespace

IniSettingsStore::IniSettingsStore() : path_(DefaultPath()) {}
IniSettingsStore::IniSettingsStore(std::string path) : path_(std::move(path)) {}

std::string IniSettingsStore::DefaultPath() { return XdgConfigHome() + "/Ambrelets/settings.ini"; }

std::optional<std::string> IniSettingsStore::Read(const std::string& section, const std::string& name) {
  const IniData data = Load(path_);
  for (const auto& [s, values] : data) {
    if (s != section) continue;
    for (const auto& [n, v] : values) {
      if (n == name) return v;
    }
  }
  return std::nullopt;
}

bool IniSettingsStore::Write(const std::string& section, const std::string& name,
                             const std::string& value) {
  IniData data = Load(path_);
  Section* target = nullptr;
  for (auto& [s, values] : data) {
    if (s == section) target = &values;
  }
  if (target == nullptr) {
    data.emplace_back(section, Section{});
    target = &data.back().second;
  }
  bool found = false;
  for (auto& [n, v] : *target) {
    if (n == name) {
      v = value;
      found = true;
    }
  }
  if (!found) target->emplace_back(name, value);
  // The whole file is replaced in one rename: a reader sees the old or the
  // new file, never a part. The settings are the user's alone.
  if (!ForceFolders(FolderOf(path_), 0700)) return false;
  try {
    WriteFileAtomically(path_, Serialise(data), 0600);
  } catch (const Error&) {
    return false;
  }
  return true;
}

}  // namespace ambrelet
