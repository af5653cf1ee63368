#include "packaging/TZLBArchive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/Windows1252.h"
#include "base/FileUtil.h"

namespace ambrelet {
namespace {

constexpr std::uint64_t kMaxField = 0xFFFFFFFFull;
// Deflate cannot expand data by more than about 1032:1; a directory that
// claims more records than its stored bytes could hold is refused before
// any memory is reserved for it.
constexpr std::uint64_t kMaxInflateRatio = 1032;
// Input is read from the archive in larger blocks than the output pieces.
constexpr std::size_t kInputBlock = 64 * 1024;

void Put32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

std::uint32_t Get32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

void PutShortString(std::uint8_t* p, const std::string& utf8, const char* what) {
  std::string bytes;
  std::size_t bad = 0;
  if (!TryEncodeWindows1252(utf8, bytes, bad)) {
    throw ArchiveError(std::string(what) + " (" + utf8 +
                       ") has characters that an archive cannot hold");
  }
  if (bytes.size() > 255) {
    throw ArchiveError(std::string(what) + " (" + utf8 + ") is longer than 255 characters");
  }
  std::memset(p, 0, 256);
  p[0] = static_cast<std::uint8_t>(bytes.size());
  std::memcpy(p + 1, bytes.data(), bytes.size());
}

std::string GetShortString(const std::uint8_t* p) {
  return DecodeWindows1252(std::string_view(reinterpret_cast<const char*>(p + 1), p[0]));
}

std::string Fmt(const char* format, long long value) {
  char buf[128];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

ArchiveError Corrupt(int index) { return ArchiveError(Fmt("File (%lld) is corrupt", index)); }

// Splits a record path into folder names. Leading, trailing and doubled
// backslashes only separate; "." adds nothing. Answers false for a part
// that could leave the destination ("..", a drive letter or any colon).
bool SplitSafePath(const std::string& path, std::vector<std::string>& parts) {
  parts.clear();
  std::string part;
  auto flush = [&]() {
    if (part.empty() || part == ".") {
      part.clear();
      return true;
    }
    if (part == ".." || part.find(':') != std::string::npos) return false;
    parts.push_back(part);
    part.clear();
    return true;
  };
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!flush()) return false;
    } else if (c == '\0') {
      return false;
    } else {
      part += c;
    }
  }
  return flush();
}

bool IsSafeName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

std::string CollapseSlashes(std::string folder) {
  std::string out;
  for (char c : folder) {
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out += c;
  }
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// Inflates a zlib stream read from fd between start and end.
class Inflater {
 public:
  Inflater(int fd, std::uint64_t start, std::uint64_t end)
      : fd_(fd), pos_(start), end_(end), in_(new std::uint8_t[kInputBlock]) {
    std::memset(&z_, 0, sizeof z_);
    ok_ = inflateInit(&z_) == Z_OK;
  }
  ~Inflater() {
    if (ok_) inflateEnd(&z_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Fills out with exactly len bytes; false when the stream ends early,
  // is damaged or the input runs out.
  bool Read(std::uint8_t* out, std::size_t len) {
    if (!ok_) return false;
    z_.next_out = out;
    z_.avail_out = static_cast<uInt>(len);
    while (z_.avail_out > 0) {
      if (ended_) return false;
      if (z_.avail_in == 0 && !Refill()) return false;
      int rc = inflate(&z_, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) {
        ended_ = true;
      } else if (rc != Z_OK) {
        return false;
      }
    }
    return true;
  }

  // True when the stream ends right here, its Adler-32 intact, without a
  // further byte of output.
  bool EndsHere() {
    if (!ok_) return false;
    std::uint8_t extra;
    while (!ended_) {
      z_.next_out = &extra;
      z_.avail_out = 1;
      if (z_.avail_in == 0 && !Refill()) return false;
      int rc = inflate(&z_, Z_NO_FLUSH);
      if (z_.avail_out == 0) return false;  // more data than the record says
      if (rc == Z_STREAM_END) {
        ended_ = true;
      } else if (rc != Z_OK) {
        return false;  // damaged, or no progress although input was there
      }
    }
    return true;
  }

 private:
  bool Refill() {
    if (pos_ >= end_) return false;
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kInputBlock, end_ - pos_));
    ssize_t got = PreadFull(fd_, in_.get(), want, pos_);
    if (got <= 0) return false;
    pos_ += static_cast<std::uint64_t>(got);
    z_.next_in = in_.get();
    z_.avail_in = static_cast<uInt>(got);
    return true;
  }

  int fd_;
  std::uint64_t pos_;
  std::uint64_t end_;
  std::unique_ptr<std::uint8_t[]> in_;
  z_stream z_;
  bool ok_ = false;
  bool ended_ = false;
};

std::atomic<unsigned> g_part_counter{0};

}  // namespace

int ZlibLevelOf(TFileCompressionLevel level) {
  switch (level) {
    case TFileCompressionLevel::fcNone: return 0;
    case TFileCompressionLevel::fcFastest: return 1;
    case TFileCompressionLevel::fcDefault: return 6;
    case TFileCompressionLevel::fcMaximum: return 9;
  }
  return 6;
}

void EncodeTrailer(const TZLBTrailer& t, std::uint8_t out[kZLBTrailerSize]) {
  std::memset(out, 0, kZLBTrailerSize);
  Put32(out + 0, t.ArchiveCRC);
  Put32(out + 4, t.EntryCount);
  Put32(out + 8, t.FormatMark);
  Put32(out + 12, t.DirectoryPackedSize);
  Put32(out + 16, t.DirectoryOffset);
  out[20] = t.DirectoryCompressed;
}

TZLBTrailer DecodeTrailer(const std::uint8_t in[kZLBTrailerSize]) {
  TZLBTrailer t;
  t.ArchiveCRC = Get32(in + 0);
  t.EntryCount = Get32(in + 4);
  t.FormatMark = Get32(in + 8);
  t.DirectoryPackedSize = Get32(in + 12);
  t.DirectoryOffset = Get32(in + 16);
  t.DirectoryCompressed = in[20];
  return t;
}

void EncodeEntry(const TZLBFileEntry& e, std::uint8_t out[kZLBRecordSize]) {
  std::memset(out, 0, kZLBRecordSize);
  PutShortString(out, e.FileName, "File name");
  PutShortString(out + 256, e.Path, "Path");
  Put32(out + 512, e.Size);
  Put32(out + 516, e.PackedSize);
  Put32(out + 520, e.Offset);
  Put32(out + 524, e.CRC);
  out[528] = e.Stored;
  out[529] = e.Level;
}

TZLBFileEntry DecodeEntry(const std::uint8_t in[kZLBRecordSize]) {
  TZLBFileEntry e;
  e.FileName = GetShortString(in);
  e.Path = GetShortString(in + 256);
  e.Size = Get32(in + 512);
  e.PackedSize = Get32(in + 516);
  e.Offset = Get32(in + 520);
  e.CRC = Get32(in + 524);
  e.Stored = in[528];
  e.Level = in[529];
  return e;
}

std::uint32_t StreamCRC32(int fd, std::uint64_t exclude_tail) {
  struct stat st;
  if (fstat(fd, &st) != 0) return 0;
  auto size = static_cast<std::uint64_t>(st.st_size);
  if (size <= exclude_tail) return 0;
  std::uint64_t left = size - exclude_tail;
  std::vector<std::uint8_t> buf(kZLBCrcPiece);
  uLong crc = crc32(0L, Z_NULL, 0);
  std::uint64_t pos = 0;
  while (left > 0) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), left));
    ssize_t got = PreadFull(fd, buf.data(), want, pos);
    if (got <= 0) break;
    crc = crc32(crc, buf.data(), static_cast<uInt>(got));
    pos += static_cast<std::uint64_t>(got);
    left -= static_cast<std::uint64_t>(got);
  }
  return static_cast<std::uint32_t>(crc);
}

TZLBArchive::TZLBArchive() = default;

TZLBArchive::~TZLBArchive() {
  destroying_ = true;
  CloseArchive();
}

void TZLBArchive::EnterPhase(Phase phase, const std::string& message, std::uint64_t total) {
  phase_ = phase;
  phase_message_ = message;
  total_ = total;
  done_ = 0;
  if (phase == Phase::Idle) Report();
}

void TZLBArchive::Advance(std::uint64_t amount) {
  done_ += amount;
  Report();
}

void TZLBArchive::Report() {
  if (!OnProgress || destroying_) return;
  if (phase_ == Phase::Idle) {
    OnProgress(name_, 0);
    return;
  }
  double ratio = total_ == 0 ? 0.0 : static_cast<double>(done_) / static_cast<double>(total_) * 100.0;
  // The default rounding mode takes halves to even.
  OnProgress(phase_message_, static_cast<int>(std::nearbyint(ratio)));
}

bool TZLBArchive::OpenArchive(const std::string& file_name) {
  CloseArchive();
  name_ = file_name;
  if (name_.empty()) return false;

  struct stat st;
  if (stat(name_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    name_.clear();
    throw ArchiveError("Archive file not found");
  }
  UniqueFd fd(open(name_.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    std::string shown = name_;
    name_.clear();
    throw ArchiveError("Unable to open file (" + shown + ")");
  }
  if (fstat(fd.get(), &st) != 0) st.st_size = 0;
  auto size = static_cast<std::uint64_t>(st.st_size);

  std::uint8_t raw[kZLBTrailerSize];
  bool sound = size >= kZLBTrailerSize &&
               PreadFull(fd.get(), raw, kZLBTrailerSize, size - kZLBTrailerSize) ==
                   static_cast<ssize_t>(kZLBTrailerSize);
  if (sound) {
    std::uint32_t crc = StreamCRC32(fd.get(), kZLBTrailerSize);
    trailer_ = DecodeTrailer(raw);
    sound = trailer_.ArchiveCRC == crc;
  }
  if (!sound) {
    name_.clear();
    trailer_ = TZLBTrailer();
    throw ArchiveError("The archive file appears to be corrupted");
  }

  try {
    ReadDirectory(fd.get(), size);
    if (OnArchiveOpened) OnArchiveOpened(*this);
  } catch (...) {
    fd.reset();
    CloseArchive();
    throw ArchiveError("Unable to read archive file list");
  }
  fd.reset();
  EnterPhase(Phase::Idle, "", 0);
  return true;
}

void TZLBArchive::ReadDirectory(int fd, std::uint64_t file_size) {
  const std::uint64_t data_end = file_size - kZLBTrailerSize;
  const std::uint64_t offset = trailer_.DirectoryOffset;
  const std::uint64_t count = trailer_.EntryCount;
  const std::uint64_t bytes = count * kZLBRecordSize;
  if (offset > data_end) throw ArchiveError("directory outside the file");
  const std::uint64_t avail = data_end - offset;
  if (trailer_.DirectoryCompressed != 0 ? bytes > (avail + 1) * kMaxInflateRatio : bytes > avail) {
    throw ArchiveError("directory larger than the file");
  }
  entries_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, 4096)));

  std::uint8_t record[kZLBRecordSize];
  std::size_t filled = 0;
  auto take = [&](const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
      std::size_t k = std::min(n, kZLBRecordSize - filled);
      std::memcpy(record + filled, p, k);
      filled += k;
      p += k;
      n -= k;
      if (filled == kZLBRecordSize) {
        entries_.push_back(DecodeEntry(record));
        filled = 0;
      }
    }
  };

  std::vector<std::uint8_t> piece(kZLBMemberPiece);
  if (trailer_.DirectoryCompressed != 0) {
    EnterPhase(Phase::Directory, "Extracting archive registry", bytes);
    Inflater inflater(fd, offset, data_end);
    std::uint64_t left = bytes;
    while (left > 0) {
      std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), left));
      if (!inflater.Read(piece.data(), n)) throw ArchiveError("directory damaged");
      take(piece.data(), n);
      left -= n;
      Advance(n);
    }
  } else {
    std::uint64_t left = bytes;
    std::uint64_t pos = offset;
    std::vector<std::uint8_t> block(kInputBlock);
    while (left > 0) {
      std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), left));
      if (PreadFull(fd, block.data(), n, pos) != static_cast<ssize_t>(n)) {
        throw ArchiveError("directory unreadable");
      }
      take(block.data(), n);
      pos += n;
      left -= n;
    }
  }
}

void TZLBArchive::CloseArchive() {
  entries_.clear();
  entries_.shrink_to_fit();
  trailer_ = TZLBTrailer();
  name_.clear();
  EnterPhase(Phase::Idle, "", 0);
}

int TZLBArchive::FileCount() const {
  if (name_.empty()) throw ArchiveError("No archive is currently open");
  return static_cast<int>(entries_.size());
}

void TZLBArchive::GetFileEntry(int index, TZLBFileEntry& entry) const {
  if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) {
    throw ArchiveError("Index out of bounds");
  }
  entry = entries_[static_cast<std::size_t>(index)];
}

void TZLBArchive::CheckNamesAreSafe(bool with_paths) const {
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const auto& e = entries_[i];
    if (!IsSafeName(e.FileName)) {
      throw ArchiveError(Fmt("File (%lld) has an unsafe name: ", static_cast<long long>(i)) +
                         "\"" + e.FileName + "\" in " + name_);
    }
    if (with_paths && !SplitSafePath(e.Path, parts)) {
      throw ArchiveError(Fmt("File (%lld) has an unsafe path: ", static_cast<long long>(i)) +
                         "\"" + e.Path + "\" in " + name_);
    }
  }
}

void TZLBArchive::ReadMember(int fd, std::uint64_t data_end, int index,
                             const std::function<void(const std::uint8_t*, std::size_t)>& sink,
                             std::uint32_t* crc_out) {
  const auto& e = entries_[static_cast<std::size_t>(index)];
  const std::uint64_t offset = e.Offset;
  const std::uint64_t size = e.Size;
  if (offset > data_end || (e.Stored != 0 && size > data_end - offset)) throw Corrupt(index);

  uLong crc = crc32(0L, Z_NULL, 0);
  std::vector<std::uint8_t> piece(kZLBMemberPiece);
  std::uint64_t done = 0;
  std::unique_ptr<Inflater> inflater;
  if (e.Stored == 0) inflater = std::make_unique<Inflater>(fd, offset, data_end);
  // Stored data are read in larger blocks and handed on piece by piece.
  std::vector<std::uint8_t> block;
  std::size_t block_used = 0;
  while (done < size) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), size - done));
    bool ok;
    if (inflater) {
      ok = inflater->Read(piece.data(), n);
    } else {
      if (block_used == block.size()) {
        block.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kInputBlock, size - done)));
        ok = PreadFull(fd, block.data(), block.size(), offset + done) == static_cast<ssize_t>(block.size());
        block_used = 0;
        if (!ok) throw Corrupt(index);
      }
      n = std::min(n, block.size() - block_used);
      std::memcpy(piece.data(), block.data() + block_used, n);
      block_used += n;
      ok = true;
    }
    if (!ok) throw Corrupt(index);
    done += n;
    Advance(n);
    if (crc_out) crc = crc32(crc, piece.data(), static_cast<uInt>(n));
    sink(piece.data(), n);
  }
  // A stream that would give more bytes than the record says is as broken
  // as one that gives fewer.
  if (inflater && !inflater->EndsHere()) throw Corrupt(index);
  if (crc_out) *crc_out = static_cast<std::uint32_t>(crc);
}

bool TZLBArchive::WriteMember(int archive_fd, std::uint64_t data_end, int index,
                              const std::string& dest_folder) {
  const auto& e = entries_[static_cast<std::size_t>(index)];
  std::vector<std::string> parts;
  if (ExtractWithPath) SplitSafePath(e.Path, parts);

  std::string folder = CollapseSlashes(dest_folder);
  for (const auto& p : parts) folder += "/" + p;
  UniqueFd dir = OpenFolderNoFollow(dest_folder, parts);
  if (!dir) throw ArchiveError("Unable to create destination path");
  const std::string target = (folder == "/" ? "" : folder) + "/" + e.FileName;

  struct stat st;
  bool replace = true;
  if (fstatat(dir.get(), e.FileName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && OnReplaceFile) {
    replace = false;
    OnReplaceFile(target, replace);
  }
  if (!replace) return false;

  // The member is written under a temporary name and renamed into place
  // when complete: a failure never leaves half a file, and renaming
  // replaces a link at the target rather than writing through it.
  std::string part = ".zlb-part-" + std::to_string(getpid()) + "-" + std::to_string(g_part_counter++);
  UniqueFd out(openat(dir.get(), part.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!out) throw ArchiveError("Unable to create file (" + target + "): " + std::strerror(errno));

  EnterPhase(Phase::Extraction, "Extracting " + e.FileName, e.Size);
  try {
    std::uint32_t crc = 0;
    // Pieces are gathered into larger writes: one system call per piece
    // costs more than the copy.
    std::vector<std::uint8_t> pending;
    pending.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(kInputBlock, e.Size)));
    ReadMember(archive_fd, data_end, index,
               [&](const std::uint8_t* p, std::size_t n) {
                 pending.insert(pending.end(), p, p + n);
                 if (pending.size() >= kInputBlock) {
                   if (!WriteFull(out.get(), pending.data(), pending.size())) throw Corrupt(index);
                   pending.clear();
                 }
               },
               CheckCRC ? &crc : nullptr);
    if (!pending.empty() && !WriteFull(out.get(), pending.data(), pending.size())) throw Corrupt(index);
    if (CheckCRC && crc != e.CRC) throw Corrupt(index);
    if (close(out.release()) != 0) throw Corrupt(index);
    if (renameat(dir.get(), part.c_str(), dir.get(), e.FileName.c_str()) != 0) {
      throw Corrupt(index);
    }
  } catch (...) {
    out.reset();
    unlinkat(dir.get(), part.c_str(), 0);
    throw;
  }
  return true;
}

void TZLBArchive::ExtractArchive(const std::string& dest_folder) {
  if (name_.empty()) throw ArchiveError("No archive is currently open");
  UniqueFd fd(open(name_.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) throw ArchiveError("Unable to open file (" + name_ + ")");
  struct stat st;
  if (fstat(fd.get(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) < kZLBTrailerSize) {
    throw ArchiveError("The archive file appears to be corrupted");
  }
  const std::uint64_t data_end = static_cast<std::uint64_t>(st.st_size) - kZLBTrailerSize;
  if (dest_folder.empty()) throw ArchiveError("Unable to create destination path");
  CheckNamesAreSafe(ExtractWithPath);

  try {
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
      if (WriteMember(fd.get(), data_end, i, dest_folder) && OnFileExtracted) OnFileExtracted(dest_folder + entries_[static_cast<std::size_t>(i)].FileName);
    }
  } catch (...) {
    fd.reset();
    EnterPhase(Phase::Idle, "", 0);
    throw;
  }
  fd.reset();
  EnterPhase(Phase::Idle, "", 0);
}

void TZLBArchive::TestArchive() {
  if (name_.empty()) throw ArchiveError("No archive is currently open");
  UniqueFd fd(open(name_.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) throw ArchiveError("Unable to open file (" + name_ + ")");
  struct stat st;
  if (fstat(fd.get(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) < kZLBTrailerSize) {
    throw ArchiveError("The archive file appears to be corrupted");
  }
  const std::uint64_t data_end = static_cast<std::uint64_t>(st.st_size) - kZLBTrailerSize;
  CheckNamesAreSafe(true);
  try {
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
      const auto& e = entries_[static_cast<std::size_t>(i)];
      EnterPhase(Phase::Extraction, "Checking " + e.FileName, e.Size);
      std::uint32_t crc = 0;
      ReadMember(fd.get(), data_end, i, [](const std::uint8_t*, std::size_t) {}, &crc);
      if (crc != e.CRC) throw Corrupt(i);
    }
  } catch (...) {
    EnterPhase(Phase::Idle, "", 0);
    throw;
  }
  EnterPhase(Phase::Idle, "", 0);
}

void TZLBArchive::GetTempArchiveName(std::string& name) {
  std::string tmpl = TempDirectory() + "/ZLBXXXXXX";
  int fd = mkstemp(tmpl.data());
  if (fd < 0) throw Error("Unable to create a temporary file in " + TempDirectory() + ": " + std::strerror(errno));
  close(fd);
  name = tmpl;
}

void TZLBArchive::ListFolder(const std::string& folder_in, std::vector<std::string>& files) {
  std::string folder = folder_in;
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::vector<std::string> here;
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  while (dirent* ent = readdir(d)) {
    std::string n = ent->d_name;
    if (n == "." || n == "..") continue;
    std::string full = folder + "/" + n;
    struct stat st;
    if (lstat(full.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (RecursePaths) ListFolder(full, files);
      if (SavePaths) here.push_back(full);
    } else {
      here.push_back(full);
    }
  }
  closedir(d);
  files.insert(files.end(), here.begin(), here.end());
}

namespace {

// Writes the archive body through a buffer, keeping its position.
class ArchiveOut {
 public:
  explicit ArchiveOut(int fd) : fd_(fd), buf_(256 * 1024) {}
  std::uint64_t Position() const { return pos_ + used_; }
  void Write(const void* data, std::size_t n) {
    auto p = static_cast<const std::uint8_t*>(data);
    while (n > 0) {
      std::size_t k = std::min(n, buf_.size() - used_);
      std::memcpy(buf_.data() + used_, p, k);
      used_ += k;
      p += k;
      n -= k;
      if (used_ == buf_.size()) Flush();
    }
  }
  void Flush() {
    if (used_ > 0 && !WriteFull(fd_, buf_.data(), used_)) {
      throw ArchiveError(std::string("Unable to write the archive: ") + std::strerror(errno));
    }
    pos_ += used_;
    used_ = 0;
  }
  // Drops everything written from position on.
  void Rewind(std::uint64_t position) {
    Flush();
    if (ftruncate(fd_, static_cast<off_t>(position)) != 0 ||
        lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) {
      throw ArchiveError(std::string("Unable to write the archive: ") + std::strerror(errno));
    }
    pos_ = position;
  }

 private:
  int fd_;
  std::vector<std::uint8_t> buf_;
  std::size_t used_ = 0;
  std::uint64_t pos_ = 0;
};

// Deflates into out; answers the number of bytes produced.
class Deflater {
 public:
  explicit Deflater(int level) {
    std::memset(&z_, 0, sizeof z_);
    if (deflateInit(&z_, level) != Z_OK) throw ArchiveError("zlib could not be initialised");
  }
  ~Deflater() { deflateEnd(&z_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  std::uint64_t Feed(const std::uint8_t* p, std::size_t n, bool finish, ArchiveOut& out) {
    std::uint8_t chunk[64 * 1024];
    std::uint64_t produced = 0;
    z_.next_in = const_cast<std::uint8_t*>(p);
    z_.avail_in = static_cast<uInt>(n);
    int rc;
    do {
      z_.next_out = chunk;
      z_.avail_out = sizeof chunk;
      rc = deflate(&z_, finish ? Z_FINISH : Z_NO_FLUSH);
      std::size_t k = sizeof chunk - z_.avail_out;
      out.Write(chunk, k);
      produced += k;
    } while (z_.avail_out == 0 || (finish && rc != Z_STREAM_END));
    return produced;
  }

 private:
  z_stream z_;
};

}  // namespace

void TZLBArchive::CreateArchive(const std::string& archive_file, const std::vector<TZLBSource>& files) {
  const int level = ZlibLevelOf(CompressionLevel);
  const auto ordinal = static_cast<std::uint8_t>(CompressionLevel);

  // Check every name first: nothing is written for a list that cannot be.
  std::vector<std::uint8_t> directory(files.size() * kZLBRecordSize);
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!IsSafeName(files[i].FileName)) {
      throw ArchiveError("File name (" + files[i].FileName + ") cannot be stored in an archive");
    }
    EncodeEntry(TZLBFileEntry{files[i].FileName, files[i].Path}, directory.data() + i * kZLBRecordSize);
  }

  std::string part = archive_file + ".partXXXXXX";
  UniqueFd fd(mkstemp(part.data()));
  if (!fd) throw ArchiveError("Unable to create file (" + archive_file + "): " + std::strerror(errno));
  try {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd.get(), 0666 & ~mask);
    ArchiveOut out(fd.get());
    std::vector<std::uint8_t> block(kInputBlock);

    for (std::size_t i = 0; i < files.size(); ++i) {
      const auto& src = files[i];
      UniqueFd in(open(src.DiskPath.c_str(), O_RDONLY | O_CLOEXEC));
      struct stat st;
      if (!in || fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        throw ArchiveError("Unable to open file (" + src.DiskPath + ")");
      }
      if (static_cast<std::uint64_t>(st.st_size) > kMaxField) {
        throw ArchiveError(src.DiskPath + " is too large for an archive (4 GiB at most)");
      }
      TZLBFileEntry e{src.FileName, src.Path};
      const std::uint64_t start = out.Position();
      if (start > kMaxField) throw ArchiveError(archive_file + " would grow beyond 4 GiB");

      auto copy_stored = [&]() {
        uLong crc = crc32(0L, Z_NULL, 0);
        std::uint64_t size = 0;
        if (lseek(in.get(), 0, SEEK_SET) < 0) throw ArchiveError("Unable to read file (" + src.DiskPath + ")");
        for (;;) {
          ssize_t got = ReadFull(in.get(), block.data(), block.size());
          if (got < 0) throw ArchiveError("Unable to read file (" + src.DiskPath + ")");
          if (got == 0) break;
          crc = crc32(crc, block.data(), static_cast<uInt>(got));
          out.Write(block.data(), static_cast<std::size_t>(got));
          size += static_cast<std::uint64_t>(got);
        }
        if (size > kMaxField) throw ArchiveError(src.DiskPath + " is too large for an archive (4 GiB at most)");
        e.Size = e.PackedSize = static_cast<std::uint32_t>(size);
        e.CRC = size == 0 ? 0 : static_cast<std::uint32_t>(crc);
        e.Stored = 1;
        e.Level = 0;
      };

      EnterPhase(Phase::Extraction, "Compressing " + src.FileName, static_cast<std::uint64_t>(st.st_size));
      bool stored = level == 0 || st.st_size == 0;
      if (!stored) {
        Deflater deflater(level);
        uLong crc = crc32(0L, Z_NULL, 0);
        std::uint64_t size = 0;
        std::uint64_t packed = 0;
        for (;;) {
          ssize_t got = ReadFull(in.get(), block.data(), block.size());
          if (got < 0) throw ArchiveError("Unable to read file (" + src.DiskPath + ")");
          crc = crc32(crc, block.data(), static_cast<uInt>(got));
          size += static_cast<std::uint64_t>(got);
          packed += deflater.Feed(block.data(), static_cast<std::size_t>(got), got == 0, out);
          if (got == 0) break;
          Advance(static_cast<std::uint64_t>(got));
        }
        if (packed >= size || size > kMaxField) {
          out.Rewind(start);
          stored = true;
        } else {
          e.Size = static_cast<std::uint32_t>(size);
          e.PackedSize = static_cast<std::uint32_t>(packed);
          e.CRC = static_cast<std::uint32_t>(crc);
          e.Stored = 0;
          e.Level = ordinal;
        }
      }
      if (stored) copy_stored();
      e.Offset = static_cast<std::uint32_t>(start);
      if (out.Position() > kMaxField) throw ArchiveError(archive_file + " would grow beyond 4 GiB");
      EncodeEntry(e, directory.data() + i * kZLBRecordSize);
    }

    TZLBTrailer t;
    t.EntryCount = static_cast<std::uint32_t>(files.size());
    t.FormatMark = 1;
    t.DirectoryOffset = static_cast<std::uint32_t>(out.Position());
    if (level == 0) {
      out.Write(directory.data(), directory.size());
      t.DirectoryPackedSize = static_cast<std::uint32_t>(directory.size());
      t.DirectoryCompressed = 0;
    } else {
      Deflater deflater(level);
      t.DirectoryPackedSize =
          static_cast<std::uint32_t>(deflater.Feed(directory.data(), directory.size(), true, out));
      t.DirectoryCompressed = 1;
    }
    if (out.Position() > kMaxField) throw ArchiveError(archive_file + " would grow beyond 4 GiB");
    out.Flush();
    t.ArchiveCRC = StreamCRC32(fd.get(), 0);
    std::uint8_t raw[kZLBTrailerSize];
    EncodeTrailer(t, raw);
    out.Write(raw, sizeof raw);
    out.Flush();
    phase_ = Phase::Idle;
    if (close(fd.release()) != 0 || rename(part.c_str(), archive_file.c_str()) != 0) {
      throw ArchiveError("Unable to write " + archive_file + ": " + std::strerror(errno));
    }
  } catch (...) {
    phase_ = Phase::Idle;
    fd.reset();
    unlink(part.c_str());
    throw;
  }
}

namespace {

std::string BaseName(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void BuildTree(TZLBArchive& writer, const std::string& archive_file,
               const std::vector<std::string>& inputs, int depth,
               std::vector<std::string>& temps) {
  if (depth > 64) throw ArchiveError(archive_file + ": folders nested too deeply");
  std::vector<TZLBSource> sources;
  std::vector<std::string> seen;
  for (const auto& input : inputs) {
    struct stat st;
    if (stat(input.c_str(), &st) != 0) throw ArchiveError("Unable to open file (" + input + ")");
    TZLBSource s;
    s.DiskPath = input;
    s.FileName = BaseName(input);
    if (S_ISDIR(st.st_mode)) {
      s.FileName += ".x";
      std::vector<std::string> children;
      if (DIR* d = opendir(input.c_str())) {
        while (dirent* ent = readdir(d)) {
          std::string n = ent->d_name;
          if (n != "." && n != "..") children.push_back(input + "/" + n);
        }
        closedir(d);
      } else {
        throw ArchiveError("Unable to open folder (" + input + ")");
      }
      std::sort(children.begin(), children.end());
      std::string nested;
      writer.GetTempArchiveName(nested);
      temps.push_back(nested);
      BuildTree(writer, nested, children, depth + 1, temps);
      s.DiskPath = nested;
    } else if (!S_ISREG(st.st_mode)) {
      continue;  // sockets, pipes and devices have no content to keep
    }
    for (const auto& other : seen) {
      if (other == s.FileName) {
        throw ArchiveError(input + ": a member named " + s.FileName + " is already in " + archive_file);
      }
    }
    seen.push_back(s.FileName);
    sources.push_back(std::move(s));
  }
  writer.CreateArchive(archive_file, sources);
}

}  // namespace

void CreateTreeArchive(TZLBArchive& writer, const std::string& archive_file,
                       const std::vector<std::string>& inputs) {
  std::vector<std::string> temps;
  try {
    BuildTree(writer, archive_file, inputs, 0, temps);
  } catch (...) {
    for (const auto& t : temps) unlink(t.c_str());
    throw;
  }
  for (const auto& t : temps) unlink(t.c_str());
}

}  // namespace ambrelet
