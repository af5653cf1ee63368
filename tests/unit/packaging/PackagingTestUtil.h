#pragma once
// Helpers shared by the packaging tests: scratch folders, whole-file reads
// and writes, and a raw archive builder that writes the byte layout
// directly (independent of the writer under test).

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "packaging/TZLBArchive.h"

namespace ambrelet::test {

// The message of what f throws, or "(no error)".
inline std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

inline std::string Fixture(const std::string& name) {
  return std::string(AMBRELET_FIXTURES) + "/packaging/" + name;
}

// A private folder removed with everything in it (links are not followed).
class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = "/tmp/ambrelet-pack-XXXXXX";
    path_ = mkdtemp(tmpl.data());
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

 private:
  std::string path_;
};

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string& path, const std::string& data) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

inline bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

inline std::uint32_t Crc(const std::string& data) {
  return data.empty() ? 0
                      : static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()),
                                                          static_cast<uInt>(data.size())));
}

inline std::string Deflate(const std::string& data, int level = 6) {
  uLongf len = compressBound(static_cast<uLong>(data.size()));
  std::string out(len, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(data.data()),
            static_cast<uLong>(data.size()), level);
  out.resize(len);
  return out;
}

// Pseudo-random bytes that zlib cannot shrink.
inline std::string Noise(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

inline std::string Text(std::size_t lines) {
  std::string s;
  for (std::size_t i = 0; i < lines; ++i) s += "Line " + std::to_string(i) + " of a text that compresses well.\r\n";
  return s;
}

// One raw member: data as they go into the archive and the record.
struct RawMember {
  TZLBFileEntry entry;
  std::string data;
};

inline RawMember Stored(const std::string& name, const std::string& content) {
  RawMember m;
  m.entry.FileName = name;
  m.entry.Size = m.entry.PackedSize = static_cast<std::uint32_t>(content.size());
  m.entry.CRC = Crc(content);
  m.entry.Stored = 1;
  m.data = content;
  return m;
}

inline RawMember Compressed(const std::string& name, const std::string& content) {
  RawMember m = Stored(name, content);
  m.data = Deflate(content);
  m.entry.PackedSize = static_cast<std::uint32_t>(m.data.size());
  m.entry.Stored = 0;
  m.entry.Level = 2;
  return m;
}

// Lays the members out back to back, then a plain or compressed
// directory and the trailer with its CRC.
inline std::string BuildRaw(std::vector<RawMember> members, bool compress_directory = true) {
  std::string body;
  std::string directory;
  for (auto& m : members) {
    m.entry.Offset = static_cast<std::uint32_t>(body.size());
    body += m.data;
    std::uint8_t rec[kZLBRecordSize];
    EncodeEntry(m.entry, rec);
    directory.append(reinterpret_cast<char*>(rec), sizeof rec);
  }
  TZLBTrailer t;
  t.EntryCount = static_cast<std::uint32_t>(members.size());
  t.FormatMark = 1;
  t.DirectoryOffset = static_cast<std::uint32_t>(body.size());
  t.DirectoryCompressed = compress_directory ? 1 : 0;
  std::string stored_dir = compress_directory ? Deflate(directory) : directory;
  t.DirectoryPackedSize = static_cast<std::uint32_t>(stored_dir.size());
  body += stored_dir;
  t.ArchiveCRC = Crc(body);
  std::uint8_t raw[kZLBTrailerSize];
  EncodeTrailer(t, raw);
  body.append(reinterpret_cast<char*>(raw), sizeof raw);
  return body;
}

// Lists every entry below folder, relative, sorted, folders with a '/'.
inline std::vector<std::string> Tree(const std::string& folder) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    std::string rel = std::filesystem::relative(e.path(), folder).string();
    if (e.is_directory() && !e.is_symlink()) rel += "/";
    out.push_back(rel);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace ambrelet::test
