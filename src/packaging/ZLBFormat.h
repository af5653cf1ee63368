#pragma once
// The ZLB archive's byte layout and codec: records, trailer, CRC-32, the
// rule for names that are safe to extract, the byte sources an archive is
// read from and the zlib streams its members are packed in.
//
// Layout: the members' data back to back from position 0, then the
// directory (532-byte records, usually one zlib stream), then a 36-byte
// trailer whose CRC-32 covers everything before it. Little-endian. Names
// in records are Windows-1252 short strings on disk and UTF-8 here; a
// record's Path uses backslashes, the file system uses '/'.

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Errors.h"

namespace ambrelet {

// Every failure of the archive code carries one of the product's fixed
// messages ("Archive file not found", "File (3) is corrupt", ...).
class ArchiveError : public Error {
 public:
  using Error::Error;
};

enum class TFileCompressionLevel : std::uint8_t {
  fcNone = 0,
  fcFastest = 1,
  fcDefault = 2,
  fcMaximum = 3,
};

inline constexpr std::size_t kZLBRecordSize = 532;
inline constexpr std::size_t kZLBTrailerSize = 36;
// Members are read and written in pieces of this size.
inline constexpr std::size_t kZLBMemberPiece = 4096;
// Extraction inflates, checks and writes members in blocks of this size,
// and reads packed data in blocks of this size: a system call per block
// costs more than the work on a small one.
inline constexpr std::size_t kZLBReadBlock = 256 * 1024;
// The archive CRC reads pieces of this size: a system call per piece
// costs more than the work on it, and the buffer lives only for the pass.
inline constexpr std::size_t kZLBCrcPiece = 256 * 1024;
// Deflate cannot expand data by more than about 1032:1.
inline constexpr std::uint64_t kZLBMaxInflateRatio = 1032;
// Bit of a record's Attributes byte (offset 530, reserved and zero for
// older writers, ignored by older readers): the file is executable.
inline constexpr std::uint8_t kZLBExecutable = 0x01;

struct TZLBTrailer {
  std::uint32_t ArchiveCRC = 0;
  std::uint32_t EntryCount = 0;
  std::uint32_t FormatMark = 0;
  std::uint32_t DirectoryPackedSize = 0;
  std::uint32_t DirectoryOffset = 0;
  std::uint8_t DirectoryCompressed = 0;
};

struct TZLBFileEntry {
  std::string FileName;  // UTF-8, no folder
  std::string Path;      // UTF-8, backslashes as stored; may be empty
  std::uint32_t Size = 0;
  std::uint32_t PackedSize = 0;
  std::uint32_t Offset = 0;
  std::uint32_t CRC = 0;
  std::uint8_t Stored = 0;
  std::uint8_t Level = 0;
  std::uint8_t Attributes = 0;  // kZLBExecutable
};

// The byte layout, exposed so tests and tools can build and inspect
// archives directly.
void EncodeTrailer(const TZLBTrailer& trailer, std::uint8_t out[kZLBTrailerSize]);
TZLBTrailer DecodeTrailer(const std::uint8_t in[kZLBTrailerSize]);
// Throws ArchiveError when a name is longer than 255 bytes in
// Windows-1252 or holds a character the code page lacks.
void EncodeEntry(const TZLBFileEntry& entry, std::uint8_t out[kZLBRecordSize]);
TZLBFileEntry DecodeEntry(const std::uint8_t in[kZLBRecordSize]);

// "File (<index>) is corrupt": member index cannot be read or inflated,
// has the wrong length or CRC-32, or its data break the layout.
ArchiveError CorruptMember(int index);

// The zlib level a compression level stands for (fcNone: 0, stored).
int ZlibLevelOf(TFileCompressionLevel level);

// A member name that extraction may use as one file or folder name: not
// empty, not "." or "..", without '/', '\', ':' or a control character
// (see HasControlCharacters).
bool IsSafeMemberName(const std::string& name);
// "Unable to create destination path "<folder>": <reason>".
ArchiveError DestinationPathError(const std::string& folder, int error);
// Splits a record path into folder names. Leading, trailing and doubled
// backslashes only separate; "." adds nothing. Answers false for a part
// that could leave the destination ("..", a drive letter or any colon) or
// that holds a control character.
bool SplitSafePath(const std::string& path, std::vector<std::string>& parts);

// Where an archive's bytes come from: a file or memory.
class ZLBByteSource {
 public:
  virtual ~ZLBByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Reads up to n bytes at offset; the count (short only at the end), or
  // -1 on an error.
  virtual long long ReadAt(void* buf, std::size_t n, std::uint64_t offset) const = 0;
};

// An open file, not owned; or length bytes of it from offset on (an
// archive carried inside another file).
class ZLBFileSource : public ZLBByteSource {
 public:
  explicit ZLBFileSource(int fd);
  ZLBFileSource(int fd, std::uint64_t offset, std::uint64_t length);
  std::uint64_t Size() const override { return size_; }
  long long ReadAt(void* buf, std::size_t n, std::uint64_t offset) const override;

 private:
  int fd_;
  std::uint64_t base_ = 0;
  std::uint64_t size_ = 0;
  bool ranged_ = false;
};

// Bytes in memory, not owned.
class ZLBMemorySource : public ZLBByteSource {
 public:
  ZLBMemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  long long ReadAt(void* buf, std::size_t n, std::uint64_t offset) const override;

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// CRC-32 (IEEE 802.3, as zlib computes it) of a source's bytes from its
// start up to exclude_tail bytes before its end; 0 when nothing is left.
std::uint32_t StreamCRC32(const ZLBByteSource& source, std::uint64_t exclude_tail);
// The same for an open file; its file position is not used or changed.
std::uint32_t StreamCRC32(int fd, std::uint64_t exclude_tail);
// The same, noting on the way the CRC-32 of the bytes before each of
// marks (ascending positions; those past the end are left out): what
// RangeCRC32 needs to answer for any range between two marks.
struct ZLBCrcMark {
  std::uint64_t Offset;
  std::uint32_t Crc;  // of bytes [0, Offset)
};
std::uint32_t StreamCRC32(const ZLBByteSource& source, std::uint64_t exclude_tail,
                          const std::vector<std::uint64_t>& marks, std::vector<ZLBCrcMark>& noted);
// The CRC-32 of bytes [a.Offset, b.Offset), a before b.
std::uint32_t RangeCRC32(const ZLBCrcMark& a, const ZLBCrcMark& b);

// Inflates a zlib stream read from a source between start and end.
class ZLBInflater {
 public:
  ZLBInflater(const ZLBByteSource& source, std::uint64_t start, std::uint64_t end);
  ~ZLBInflater();
  ZLBInflater(const ZLBInflater&) = delete;
  ZLBInflater& operator=(const ZLBInflater&) = delete;

  // Fills out with exactly len bytes; false when the stream ends early,
  // is damaged or the input runs out.
  bool Read(std::uint8_t* out, std::size_t len);
  // True when the stream ends right here, its Adler-32 intact, without a
  // further byte of output.
  bool EndsHere();

 private:
  bool Refill();

  const ZLBByteSource& source_;
  std::uint64_t pos_;
  std::uint64_t end_;
  std::size_t in_size_;
  std::unique_ptr<std::uint8_t[]> in_;
  z_stream z_;
  bool ok_ = false;
  bool ended_ = false;
};

// Where an archive being written goes: a file or memory. Keeps the
// position and the CRC-32 of everything written.
class ZLBByteSink {
 public:
  virtual ~ZLBByteSink() = default;
  void Write(const void* data, std::size_t n);
  std::uint64_t Position() const { return pos_; }
  std::uint32_t Crc() const { return crc_; }
  // Drops everything written from the mark on (a member that is stored
  // after all replaces its deflated attempt).
  struct Mark {
    std::uint64_t pos;
    std::uint32_t crc;
  };
  Mark Here() const { return Mark{pos_, crc_}; }
  void Rewind(const Mark& mark);
  virtual void Flush() = 0;

 protected:
  virtual void Put(const std::uint8_t* data, std::size_t n) = 0;
  virtual void Truncate(std::uint64_t pos) = 0;

 private:
  std::uint64_t pos_ = 0;
  std::uint32_t crc_ = 0;
};

// Writes to an open file through a buffer; throws ArchiveError naming
// shown_name and the system's reason when a write fails.
class ZLBFileSink : public ZLBByteSink {
 public:
  ZLBFileSink(int fd, std::string shown_name);
  void Flush() override;

 protected:
  void Put(const std::uint8_t* data, std::size_t n) override;
  void Truncate(std::uint64_t pos) override;

 private:
  int fd_;
  std::string shown_;
  std::vector<std::uint8_t> buf_;
  std::uint64_t flushed_ = 0;
};

class ZLBMemorySink : public ZLBByteSink {
 public:
  explicit ZLBMemorySink(std::vector<std::uint8_t>& out) : out_(out) { out_.clear(); }
  void Flush() override {}

 protected:
  void Put(const std::uint8_t* data, std::size_t n) override { out_.insert(out_.end(), data, data + n); }
  void Truncate(std::uint64_t pos) override { out_.resize(static_cast<std::size_t>(pos)); }

 private:
  std::vector<std::uint8_t>& out_;
};

// Deflates into a sink; answers the number of bytes produced.
class ZLBDeflater {
 public:
  explicit ZLBDeflater(int level);
  ~ZLBDeflater();
  ZLBDeflater(const ZLBDeflater&) = delete;
  ZLBDeflater& operator=(const ZLBDeflater&) = delete;
  std::uint64_t Feed(const std::uint8_t* p, std::size_t n, bool finish, ZLBByteSink& out);

 private:
  z_stream z_;
};

}  // namespace ambrelet
