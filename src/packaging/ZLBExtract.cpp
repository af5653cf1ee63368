// TZLBArchive: reading members and extracting them safely.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>

#include "base/Crc32.h"
#include "base/FileUtil.h"
#include "base/Text.h"
#include "packaging/TZLBArchive.h"

namespace ambrelet {
namespace {

std::atomic<unsigned> g_part_counter{0};

std::string CollapseSlashes(const std::string& folder) {
  std::string out;
  for (char c : folder) {
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out += c;
  }
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// A write into the destination failed: the archive is fine, the folder
// is full, read-only or closed to us.
ArchiveError WriteFailure(const std::string& folder, int error, std::uint64_t needed) {
  return ArchiveError(DescribeWriteFailure(folder, error, needed));
}

}  // namespace

// The destination and its subfolders, made and opened once for the
// members that go there instead of once per member; a link in a folder's
// place is never followed (see OpenFolderNoFollow). Only a few stay open:
// an archive may have more folders than the process may hold open.
class TZLBArchive::Folders {
 public:
  explicit Folders(std::string dest) : dest_(std::move(dest)) {}
  const std::string& Dest() const { return dest_; }
  // The folder for a member's path parts; an invalid descriptor with errno
  // set when it cannot be made.
  int Open(const std::vector<std::string>& parts) {
    std::string key;
    for (const auto& p : parts) key += p + '/';
    auto it = open_.find(key);
    if (it != open_.end()) return it->second.get();
    UniqueFd dir = OpenFolderNoFollow(dest_, parts);
    if (!dir) return -1;
    // Archives list a folder's members together: the folders met last
    // are the ones that come back.
    if (open_.size() >= kKeptOpen) open_.clear();
    return open_.emplace(key, std::move(dir)).first->second.get();
  }

 private:
  static constexpr std::size_t kKeptOpen = 16;
  std::string dest_;
  std::map<std::string, UniqueFd> open_;
};

void TZLBArchive::ReadMember(const ZLBByteSource& source, int index, std::uint8_t* block,
                             const std::function<void(const std::uint8_t*, std::size_t)>& sink,
                             std::uint32_t* crc_out) {
  const auto& e = entries_[static_cast<std::size_t>(index)];
  const std::uint64_t data_end = source.Size() - kZLBTrailerSize;
  const std::uint64_t offset = e.Offset;
  const std::uint64_t size = e.Size;
  const std::uint64_t packed = e.PackedSize;
  if (offset > data_end || packed > data_end - offset) throw CorruptMember(index);

  std::uint32_t crc = 0;
  std::unique_ptr<ZLBInflater> inflater;
  if (e.Stored == 0) inflater = std::make_unique<ZLBInflater>(source, offset, offset + packed);
  // Whole blocks go to zlib, the CRC and the sink; progress still moves
  // in pieces.
  std::uint64_t done = 0;
  while (done < size) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kZLBReadBlock, size - done));
    if (inflater) {
      if (!inflater->Read(block, n)) throw CorruptMember(index);
    } else if (source.ReadAt(block, n, offset + done) != static_cast<long long>(n)) {
      throw CorruptMember(index);
    }
    done += n;
    for (std::size_t k = 0; k < n; k += kZLBMemberPiece) Advance(std::min(kZLBMemberPiece, n - k));
    if (crc_out) crc = Crc32(crc, block, n);
    sink(block, n);
  }
  // A stream that would give more bytes than the record says is as broken
  // as one that gives fewer.
  if (inflater && !inflater->EndsHere()) throw CorruptMember(index);
  if (crc_out) *crc_out = crc;
}

std::string TZLBArchive::MemberTarget(int index, const std::string& dest_folder) const {
  const auto& e = entries_.at(static_cast<std::size_t>(index));
  std::vector<std::string> parts;
  if (ExtractWithPath) SplitSafePath(e.Path, parts);
  std::string folder = CollapseSlashes(dest_folder);
  for (const auto& p : parts) folder += "/" + p;
  return (folder == "/" ? "" : folder) + "/" + e.FileName;
}

bool TZLBArchive::WriteMember(const ZLBByteSource& source, int index, Folders& folders, std::uint8_t* block,
                              std::uint64_t still_needed) {
  const auto& e = entries_[static_cast<std::size_t>(index)];
  std::vector<std::string> parts;
  if (ExtractWithPath) SplitSafePath(e.Path, parts);
  // Named only when a write fails: the name is not built for every member.
  const auto failure = [&](int error) {
    return WriteFailure(FolderOf(MemberTarget(index, folders.Dest())), error, still_needed);
  };

  errno = 0;
  const int dir = folders.Open(parts);
  if (dir < 0) {
    // A full or read-only file system is not a path problem.
    if (errno == ENOSPC || errno == EROFS || errno == EDQUOT) throw failure(errno);
    throw DestinationPathError(FolderOf(MemberTarget(index, folders.Dest())), errno);
  }

  const mode_t mode = (e.Attributes & kZLBExecutable) != 0 ? 0777 : 0666;
  // In a folder of our own a new file is made under its own name, by an
  // exclusive create that never follows a link; a name already taken
  // goes the careful way below.
  UniqueFd out;
  std::string part;
  if (OwnDestination) {
    out = UniqueFd(openat(dir, e.FileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (out) part = e.FileName;
    else if (errno != EEXIST) throw failure(errno);
  }
  if (!out) {
    struct stat st;
    bool replace = true;
    if (fstatat(dir, e.FileName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && OnReplaceFile) {
      replace = false;
      OnReplaceFile(MemberTarget(index, folders.Dest()), replace);
    }
    if (!replace) return false;

    // The member is written under a temporary name and renamed into place
    // when complete: a failure never leaves half a file, and renaming
    // replaces a link at the target rather than writing through it.
    part = ".zlb-part-" + std::to_string(getpid()) + "-" + std::to_string(g_part_counter++);
    out = UniqueFd(openat(dir, part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!out) throw failure(errno);
  }

  EnterPhase(Phase::Extraction, "Extracting " + e.FileName, e.Size);
  try {
    std::uint32_t crc = 0;
    ReadMember(source, index, block,
               [&](const std::uint8_t* p, std::size_t n) {
                 if (!WriteFull(out.get(), p, n)) throw failure(errno);
               },
               CheckCRC ? &crc : nullptr);
    if (CheckCRC && crc != e.CRC) throw CorruptMember(index);
    if (close(out.release()) != 0) throw failure(errno);
    if (part != e.FileName && renameat(dir, part.c_str(), dir, e.FileName.c_str()) != 0) {
      throw failure(errno);
    }
  } catch (...) {
    out.reset();
    unlinkat(dir, part.c_str(), 0);
    throw;
  }
  return true;
}

void TZLBArchive::ExtractArchive(const std::string& dest_folder) { ExtractArchive(dest_folder, nullptr); }

void TZLBArchive::ExtractArchive(const std::string& dest_folder, const std::function<bool(int index)>& wanted) {
  if (name_.empty()) throw ArchiveError("No archive is currently open");
  UniqueFd fd;
  auto source = OpenSource(fd);
  if (source->Size() < kZLBTrailerSize) throw ArchiveError("The archive file appears to be corrupted");
  if (dest_folder.empty()) throw DestinationPathError(dest_folder, 0);
  CheckNamesAreSafe(ExtractWithPath);
  CheckLayout();
  CheckNamesFit(ExtractWithPath, wanted);

  std::uint64_t still_needed = UnpackedSize();
  Folders folders(dest_folder);
  std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[kZLBReadBlock]);
  try {
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
      const auto& e = entries_[static_cast<std::size_t>(i)];
      if ((!wanted || wanted(i)) && WriteMember(*source, i, folders, block.get(), still_needed) && OnFileExtracted) {
        OnFileExtracted(dest_folder + e.FileName);
      }
      still_needed -= e.Size;
    }
  } catch (...) {
    fd.reset();
    EnterPhase(Phase::Idle, "", 0);
    throw;
  }
  fd.reset();
  EnterPhase(Phase::Idle, "", 0);
}

// A name Windows takes (255 characters) may be longer than the 255 bytes a
// Linux file name holds once in UTF-8: said before anything is written.
void TZLBArchive::CheckNamesFit(bool with_paths, const std::function<bool(int index)>& wanted) const {
  constexpr std::size_t kMaxNameBytes = NAME_MAX;
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (wanted && !wanted(static_cast<int>(i))) continue;
    const auto& e = entries_[i];
    parts.clear();
    if (with_paths) SplitSafePath(e.Path, parts);
    parts.push_back(e.FileName);
    for (const std::string& part : parts) {
      if (part.size() <= kMaxNameBytes) continue;
      std::size_t cut = 40;
      while (cut > 0 && (static_cast<unsigned char>(part[cut]) & 0xC0) == 0x80) --cut;
      throw ArchiveError("File (" + std::to_string(i) + ") cannot be extracted here: the name \"" +
                         PrintableText(part.substr(0, cut)) + "...\" takes " + std::to_string(part.size()) +
                         " bytes, and a file name on this system holds at most " + std::to_string(kMaxNameBytes));
    }
  }
}

void TZLBArchive::TestArchive() {
  if (name_.empty()) throw ArchiveError("No archive is currently open");
  UniqueFd fd;
  auto source = OpenSource(fd);
  if (source->Size() < kZLBTrailerSize) throw ArchiveError("The archive file appears to be corrupted");
  CheckNamesAreSafe(true);
  CheckLayout();
  std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[kZLBReadBlock]);
  try {
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
      const auto& e = entries_[static_cast<std::size_t>(i)];
      EnterPhase(Phase::Extraction, "Checking " + e.FileName, e.Size);
      std::uint32_t crc = 0;
      ReadMember(*source, i, block.get(), [](const std::uint8_t*, std::size_t) {}, &crc);
      if (crc != e.CRC) throw CorruptMember(i);
    }
  } catch (...) {
    EnterPhase(Phase::Idle, "", 0);
    throw;
  }
  EnterPhase(Phase::Idle, "", 0);
}

}  // namespace ambrelet
