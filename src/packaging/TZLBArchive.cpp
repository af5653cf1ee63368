// TZLBArchive: opening an archive, its directory, the checks made before
// anything is extracted, and progress.

#include "packaging/TZLBArchive.h"

#include "base/Text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/FileUtil.h"

namespace ambrelet {
namespace {

// Formats one integer into a fixed 128-byte buffer, so longer output is cut short by snprintf; the
// format must take exactly one long long, as the "%lld" callers pass.
std::string Fmt(const char* format, long long value) {
  char buf[128];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

}  // namespace

TZLBArchive::TZLBArchive() = default;

// destroying_ is set first so that the Idle report made by CloseArchive reaches no OnProgress
// handler while the object is torn down.
TZLBArchive::~TZLBArchive() {
  destroying_ = true;
  CloseArchive();
}

// Every phase change resets done_ to 0; only entering Idle reports at once, other phases report at
// their first Advance.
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

// Idle reports the archive's name with 0. Otherwise the percentage is done_/total_ rounded: done_
// 5 of total_ 8 gives 62.5, reported as 62; total_ 0 always reports 0.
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

// Memory archives get a source over the shared buffer and leave fd as it was. File archives reopen
// file_ into the caller's fd, whose descriptor the file source is given, so the caller keeps fd
// for as long as it reads.
std::unique_ptr<ZLBByteSource> TZLBArchive::OpenSource(UniqueFd& fd) const {
  if (memory_) return std::make_unique<ZLBMemorySource>(memory_->data(), memory_->size());
  fd = UniqueFd(open(file_.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) throw ArchiveError("Unable to open file (" + name_ + ")");
  if (ranged_) {
    // The file may have shrunk since it was opened.
    struct stat st;
    // offset + length was checked against the size at OpenArchiveRange; this repeats it against
    // the file as it is now.
    if (fstat(fd.get(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) < range_offset_ + range_length_) {
      throw ArchiveError("The archive file appears to be corrupted");
    }
    return std::make_unique<ZLBFileSource>(fd.get(), range_offset_, range_length_);
  }
  return std::make_unique<ZLBFileSource>(fd.get());
}

// Returns false only for an empty name, leaving nothing open; a missing or non-regular file throws
// here, a damaged one in ReadTrailerAndDirectory.
bool TZLBArchive::OpenArchive(const std::string& file_name) {
  CloseArchive();
  name_ = file_name;
  file_ = file_name;
  if (name_.empty()) return false;

  struct stat st;
  if (stat(name_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    name_.clear();
    file_.clear();
    throw ArchiveError("Archive file not found");
  }
  ReadOpenedFile(std::nullopt);
  return true;
}

void TZLBArchive::OpenArchiveRange(const std::string& file, std::uint64_t offset, std::uint64_t length,
                                   const std::string& shown_name, std::optional<std::uint32_t> known_crc) {
  CloseArchive();
  struct stat st;
  if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) throw ArchiveError("Archive file not found");
  // Written as length > size - offset so that offset + length cannot overflow: size 100, offset
  // 90, length 20 fails because 20 > 10.
  if (offset > static_cast<std::uint64_t>(st.st_size) || length > static_cast<std::uint64_t>(st.st_size) - offset) {
    throw ArchiveError("The archive file appears to be corrupted");
  }
  name_ = shown_name.empty() ? file : shown_name;
  file_ = file;
  range_offset_ = offset;
  range_length_ = length;
  ranged_ = true;
  ReadOpenedFile(known_crc);
}

// A source that cannot be opened clears the names and the range, so a failed open leaves the
// archive closed; fd ends with this call, and later reads reopen through OpenSource.
void TZLBArchive::ReadOpenedFile(std::optional<std::uint32_t> known_crc) {
  UniqueFd fd;
  std::unique_ptr<ZLBByteSource> source;
  try {
    source = OpenSource(fd);
  } catch (...) {
    name_.clear();
    file_.clear();
    ranged_ = false;
    throw;
  }
  ReadTrailerAndDirectory(*source, known_crc);
}

// The bytes move into a shared buffer that OpenSource reuses later, so nothing is read from disk
// again.
void TZLBArchive::OpenArchiveBytes(std::vector<std::uint8_t> bytes, const std::string& shown_name) {
  CloseArchive();
  name_ = shown_name.empty() ? "(memory)" : shown_name;
  memory_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  ReadTrailerAndDirectory(ZLBMemorySource(memory_->data(), memory_->size()), std::nullopt);
}

// The trailer counts as sound only when all its bytes were read from the end of the source. With
// known_crc (a CRC already taken elsewhere) the stored ArchiveCRC is only compared with it;
// otherwise StreamCRC32 makes a full pass and fills crc_marks_ at the offsets in marks.
void TZLBArchive::ReadTrailerAndDirectory(const ZLBByteSource& source, std::optional<std::uint32_t> known_crc) {
  const std::uint64_t size = source.Size();
  std::uint8_t raw[kZLBTrailerSize];
  bool sound = size >= kZLBTrailerSize &&
               source.ReadAt(raw, kZLBTrailerSize, size - kZLBTrailerSize) ==
                   static_cast<long long>(kZLBTrailerSize);
  // The directory is read before the CRC pass, so that the pass can note
  // where stored members begin and end (nested archives are then checked
  // without reading them again). A damaged archive still fails on its CRC
  // first, whatever its directory holds.
  bool listed = false;
  if (sound) {
    trailer_ = DecodeTrailer(raw);
    // A directory that fails to read is not reported yet: its entries are dropped, the CRC decides
    // first, and a sound archive with no directory fails below as "Unable to read archive file
    // list".
    try {
      ReadDirectory(source);
      listed = true;
    } catch (...) {
      entries_.clear();
    }
  }
  if (sound && known_crc) {
    sound = trailer_.ArchiveCRC == *known_crc;
  } else if (sound) {
    // For each stored member this marks its start, the start of its last kZLBTrailerSize bytes and
    // its end, so that NotedCRC can later give a nested archive's CRC without reading it again;
    // sorting keeps the marks in the order the pass meets them.
    std::vector<std::uint64_t> marks;
    if (listed) {
      for (const auto& e : entries_) {
        if (e.Stored == 0) continue;
        const std::uint64_t end = std::uint64_t{e.Offset} + e.PackedSize;
        marks.push_back(e.Offset);
        if (e.PackedSize >= kZLBTrailerSize) marks.push_back(end - kZLBTrailerSize);
        marks.push_back(end);
      }
      std::sort(marks.begin(), marks.end());
    }
    sound = trailer_.ArchiveCRC == StreamCRC32(source, kZLBTrailerSize, marks, crc_marks_);
  }
  // Every field is reset so that a failed open leaves the object exactly as closed.
  if (!sound) {
    name_.clear();
    file_.clear();
    ranged_ = false;
    memory_.reset();
    trailer_ = TZLBTrailer();
    entries_.clear();
    crc_marks_.clear();
    phase_ = Phase::Idle;  // the directory's phase ends without a report of its own
    throw ArchiveError("The archive file appears to be corrupted");
  }

  // An exception thrown by OnArchiveOpened is also turned into this error, after the archive is
  // closed.
  try {
    if (!listed) throw ArchiveError("directory unreadable");
    if (OnArchiveOpened) OnArchiveOpened(*this);
  } catch (...) {
    CloseArchive();
    throw ArchiveError("Unable to read archive file list");
  }
  EnterPhase(Phase::Idle, "", 0);
}

// Gives a CRC only when both begin and end are offsets noted in crc_marks_, which lower_bound
// needs sorted by Offset; any other range answers nullopt and must be read by the caller.
std::optional<std::uint32_t> TZLBArchive::NotedCRC(std::uint64_t begin, std::uint64_t end) const {
  auto at = [&](std::uint64_t offset) {
    auto it = std::lower_bound(crc_marks_.begin(), crc_marks_.end(), offset,
                               [](const ZLBCrcMark& m, std::uint64_t o) { return m.Offset < o; });
    return it != crc_marks_.end() && it->Offset == offset ? &*it : nullptr;
  };
  const ZLBCrcMark* a = at(begin);
  const ZLBCrcMark* b = at(end);
  if (!a || !b || begin > end) return std::nullopt;
  return RangeCRC32(*a, *b);
}

void TZLBArchive::ReadDirectory(const ZLBByteSource& source) {
  const std::uint64_t data_end = source.Size() - kZLBTrailerSize;
  const std::uint64_t offset = trailer_.DirectoryOffset;
  const std::uint64_t count = trailer_.EntryCount;
  const std::uint64_t bytes = count * kZLBRecordSize;
  // The directory must start before the trailer; ReadTrailerAndDirectory calls this only when the
  // source holds a whole trailer, so data_end does not wrap.
  if (offset > data_end) throw ArchiveError("directory outside the file");
  const std::uint64_t avail = data_end - offset;
  // A directory that claims more records than its stored bytes could hold
  // is refused before any memory is reserved for it.
  if (trailer_.DirectoryCompressed != 0 ? bytes > (avail + 1) * kZLBMaxInflateRatio : bytes > avail) {
    throw ArchiveError("directory larger than the file");
  }
  // The reserve is capped at 4096 records, so a large claimed count costs nothing in advance; the
  // vector grows as records actually arrive.
  entries_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, 4096)));

  std::uint8_t record[kZLBRecordSize];
  std::size_t filled = 0;
  // take turns pieces of any length into whole records: bytes left over from one piece stay in
  // record, with filled counting them, and the next piece completes that record.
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
  // A compressed directory is inflated from offset toward data_end until exactly bytes bytes come
  // out, with progress in the Directory phase; an uncompressed one is read in 64 KiB blocks
  // without progress.
  if (trailer_.DirectoryCompressed != 0) {
    EnterPhase(Phase::Directory, "Extracting archive registry", bytes);
    ZLBInflater inflater(source, offset, data_end);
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
    std::vector<std::uint8_t> block(64 * 1024);
    while (left > 0) {
      std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), left));
      if (source.ReadAt(block.data(), n, pos) != static_cast<long long>(n)) {
        throw ArchiveError("directory unreadable");
      }
      take(block.data(), n);
      pos += n;
      left -= n;
    }
  }
}

// shrink_to_fit gives back the memory of a large directory; the closing Idle report is skipped
// while destroying.
void TZLBArchive::CloseArchive() {
  entries_.clear();
  entries_.shrink_to_fit();
  crc_marks_.clear();
  crc_marks_.shrink_to_fit();
  trailer_ = TZLBTrailer();
  name_.clear();
  file_.clear();
  range_offset_ = range_length_ = 0;
  ranged_ = false;
  memory_.reset();
  EnterPhase(Phase::Idle, "", 0);
}

// Throws when nothing is open. GetFileEntry checks only the index, which on a closed archive fails
// too because entries_ is empty.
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

std::uint64_t TZLBArchive::UnpackedSize() const {
  std::uint64_t total = 0;
  for (const auto& e : entries_) total += e.Size;
  return total;
}

// Names are always checked, paths only when with_paths; the first bad member throws with its index
// and a printable form of the name.
void TZLBArchive::CheckNamesAreSafe(bool with_paths) const {
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const auto& e = entries_[i];
    if (!IsSafeMemberName(e.FileName)) {
      throw ArchiveError(Fmt("File (%lld) has an unsafe name: ", static_cast<long long>(i)) +
                         "\"" + PrintableText(e.FileName) + "\" in " + name_);
    }
    if (with_paths && !SplitSafePath(e.Path, parts)) {
      throw ArchiveError(Fmt("File (%lld) has an unsafe path: ", static_cast<long long>(i)) +
                         "\"" + PrintableText(e.Path) + "\" in " + name_);
    }
  }
}

// Members must lie back to back from offset 0 in directory order, a stored member's packed size
// must equal its size, a compressed one must have packed bytes, and the last must end where the
// directory begins: sizes 10 and 20 need offsets 0 and 10 and the directory at 30.
void TZLBArchive::CheckLayout() const {
  // Records that share or skip data would let a small archive write far
  // more than it holds, or hide bytes from the listing.
  std::uint64_t expected = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const auto& e = entries_[i];
    const bool stored_size_wrong = e.Stored != 0 && e.PackedSize != e.Size;
    if (e.Offset != expected || stored_size_wrong || (e.Stored == 0 && e.PackedSize == 0)) {
      throw CorruptMember(static_cast<int>(i));
    }
    expected += e.PackedSize;
  }
  if (!entries_.empty() && expected != trailer_.DirectoryOffset) {
    throw CorruptMember(static_cast<int>(entries_.size() - 1));
  }
}

}  // namespace ambrelet
