/*
 * Encodes and decodes the ZLB trailer and directory records as fixed-width little-endian fields,
 * with names held as a length byte plus Windows-1252 text in 256-byte slots. Readers see an
 * archive through ZLBByteSource, which may be a whole file, a range of a file or a memory block,
 * all read by position. StreamCRC32 runs the archive CRC over everything but a tail and can note
 * the running CRC at given offsets, so RangeCRC32 later gives the CRC of any range between two
 * noted offsets without reading again. ZLBInflater inflates one member's byte range in pieces,
 * while ZLBDeflater pushes compressed output through a ZLBByteSink, whose position and running CRC
 * can be saved in a Mark and restored by Rewind.
 */
#include "packaging/ZLBFormat.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/Crc32.h"
#include "base/FileUtil.h"
#include "base/Text.h"
#include "base/Windows1252.h"

namespace ambrelet {
namespace {


// Least significant byte first: 0x01020304 is stored as 04 03 02 01, and Get32 reads it back the
// same way.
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

// The length is checked after encoding, so the limit applies to Windows-1252 bytes, one per
// character; `what` only names the field in the error message.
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

// Only the p[0] bytes after the length byte are decoded; the zero padding of the slot is ignored.
std::string GetShortString(const std::uint8_t* p) {
  return DecodeWindows1252(std::string_view(reinterpret_cast<const char*>(p + 1), p[0]));
}

}  // namespace

ArchiveError CorruptMember(int index) {
  return ArchiveError("File (" + std::to_string(index) + ") is corrupt");
}

// A value outside the enumeration falls back to 6, the same as fcDefault.
int ZlibLevelOf(TFileCompressionLevel level) {
  switch (level) {
    case TFileCompressionLevel::fcNone: return 0;
    case TFileCompressionLevel::fcFastest: return 1;
    case TFileCompressionLevel::fcDefault: return 6;
    case TFileCompressionLevel::fcMaximum: return 9;
  }
  return 6;
}

// Five 32-bit fields at offsets 0, 4, 8, 12 and 16 and one flag byte at 20; any further bytes of
// kZLBTrailerSize stay zero.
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

// Name slot at 0, path slot at 256, four 32-bit fields from 512 and three single bytes at 528 to
// 530; PutShortString throws before the record is complete when a name cannot be held.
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
  out[530] = e.Attributes;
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
  e.Attributes = in[530];
  return e;
}

bool IsSafeMemberName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Names written on Windows never hold control characters; here they
  // would reach terminals and file names.
  if (HasControlCharacters(name)) return false;
  // Forward slash, backslash, colon and NUL are all refused, so a name never carries a folder or
  // drive part; the explicit length 4 keeps the NUL in the set.
  return name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

// Trailing slashes are trimmed but a lone "/" stays; error 0 adds no reason, as for an empty
// destination.
ArchiveError DestinationPathError(const std::string& folder, int error) {
  std::string shown = folder;
  while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  std::string reason;
  if (error == ELOOP) {
    reason = ": a link stands where a folder belongs";
  } else if (error != 0) {
    reason = std::string(": ") + std::strerror(error);
  }
  return ArchiveError("Unable to create destination path \"" + PrintableText(shown) + "\"" + reason);
}

// Either slash separates parts; empty and "." parts are dropped, so "a\\.\\b\\" gives {"a", "b"},
// while "..", a colon, a control character or a NUL make the whole path fail with false.
bool SplitSafePath(const std::string& path, std::vector<std::string>& parts) {
  parts.clear();
  std::string part;
  auto flush = [&]() {
    if (part.empty() || part == ".") {
      part.clear();
      return true;
    }
    if (part == ".." || part.find(':') != std::string::npos || HasControlCharacters(part)) return false;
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

// When fstat fails, size_ keeps its initial value.
ZLBFileSource::ZLBFileSource(int fd) : fd_(fd) {
  struct stat st;
  if (fstat(fd, &st) == 0) size_ = static_cast<std::uint64_t>(st.st_size);
}

ZLBFileSource::ZLBFileSource(int fd, std::uint64_t offset, std::uint64_t length)
    : fd_(fd), base_(offset), size_(length), ranged_(true) {}

// A ranged source reads relative to its base and is clipped at its length: with base 1000 and
// length 500, ReadAt of 100 bytes at 450 reads 50 bytes from file position 1450.
long long ZLBFileSource::ReadAt(void* buf, std::size_t n, std::uint64_t offset) const {
  if (!ranged_) return PreadFull(fd_, buf, n, offset);
  if (offset >= size_) return 0;
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset));
  return PreadFull(fd_, buf, n, base_ + offset);
}

// Past the end this returns 0; near the end it copies only the bytes that remain.
long long ZLBMemorySource::ReadAt(void* buf, std::size_t n, std::uint64_t offset) const {
  if (offset >= size_) return 0;
  std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset));
  std::memcpy(buf, data_ + offset, k);
  return static_cast<long long>(k);
}

std::uint32_t StreamCRC32(const ZLBByteSource& source, std::uint64_t exclude_tail) {
  std::vector<ZLBCrcMark> none;
  return StreamCRC32(source, exclude_tail, {}, none);
}

// Marks must be ascending, since the iterator only moves forward; each mark reached records the
// CRC of all bytes before it, once per offset, and marks at or past the end are never recorded. A
// short read stops early and returns the CRC so far.
std::uint32_t StreamCRC32(const ZLBByteSource& source, std::uint64_t exclude_tail,
                          const std::vector<std::uint64_t>& marks, std::vector<ZLBCrcMark>& noted) {
  noted.clear();
  const std::uint64_t size = source.Size();
  if (size <= exclude_tail) return 0;
  const std::uint64_t end = size - exclude_tail;
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(std::min<std::uint64_t>(kZLBCrcPiece, end)));
  std::uint32_t crc = 0;
  std::uint64_t pos = 0;
  auto mark = marks.begin();
  // Marks at the current position take the CRC so far, before more bytes.
  auto note = [&]() {
    for (; mark != marks.end() && *mark <= pos; ++mark) {
      if (*mark == pos && (noted.empty() || noted.back().Offset != pos)) noted.push_back({pos, crc});
    }
  };
  note();
  while (pos < end) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), end - pos));
    long long got = source.ReadAt(buf.data(), want, pos);
    if (got <= 0) break;
    const std::uint8_t* p = buf.data();
    const std::uint64_t piece_end = pos + static_cast<std::uint64_t>(got);
    // A mark inside the piece splits it.
    while (pos < piece_end) {
      // A mark inside a piece cuts it: with a piece [0, 65536) and a mark at 100, 100 bytes are
      // added, the mark is noted, then the rest follows.
      const std::uint64_t stop = mark != marks.end() && *mark < piece_end ? *mark : piece_end;
      const std::size_t n = static_cast<std::size_t>(stop - pos);
      crc = Crc32(crc, p, n);
      p += n;
      pos = stop;
      note();
    }
  }
  return crc;
}

// a must lie at or before b; the result is the CRC of bytes [a.Offset, b.Offset).
std::uint32_t RangeCRC32(const ZLBCrcMark& a, const ZLBCrcMark& b) {
  // The CRC of a whole is that of its head, shifted over the tail's
  // length, folded with the tail's own: take the head's part away.
  return b.Crc ^ static_cast<std::uint32_t>(crc32_combine(a.Crc, 0, static_cast<z_off_t>(b.Offset - a.Offset)));
}

std::uint32_t StreamCRC32(int fd, std::uint64_t exclude_tail) {
  return StreamCRC32(ZLBFileSource(fd), exclude_tail);
}

// When inflateInit fails, ok_ stays false and every Read and EndsHere then fails instead of
// throwing.
ZLBInflater::ZLBInflater(const ZLBByteSource& source, std::uint64_t start, std::uint64_t end)
    : source_(source),
      pos_(start),
      end_(end),
      // No larger than the stream: a small member needs no large buffer.
      in_size_(static_cast<std::size_t>(std::clamp<std::uint64_t>(end > start ? end - start : 1, 1, kZLBReadBlock))),
      in_(new std::uint8_t[in_size_]) {
  std::memset(&z_, 0, sizeof z_);
  ok_ = inflateInit(&z_) == Z_OK;
}

ZLBInflater::~ZLBInflater() {
  if (ok_) inflateEnd(&z_);
}

// Either fills exactly len bytes or returns false: when the stream ends early, the range runs out
// of input, or zlib reports an error.
bool ZLBInflater::Read(std::uint8_t* out, std::size_t len) {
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

// Output is asked for one byte at a time; a single byte produced means the stream holds more than
// the record's size.
bool ZLBInflater::EndsHere() {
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

// Returns false at the end of the range or on a failed read, which Read and EndsHere report as a
// broken stream.
bool ZLBInflater::Refill() {
  if (pos_ >= end_) return false;
  std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(in_size_, end_ - pos_));
  long long got = source_.ReadAt(in_.get(), want, pos_);
  if (got <= 0) return false;
  pos_ += static_cast<std::uint64_t>(got);
  z_.next_in = in_.get();
  z_.avail_in = static_cast<uInt>(got);
  return true;
}

// Every byte passes through here, so the position and CRC saved in a Mark always match what has
// been written.
void ZLBByteSink::Write(const void* data, std::size_t n) {
  if (n == 0) return;
  auto p = static_cast<const std::uint8_t*>(data);
  crc_ = Crc32(crc_, p, n);
  Put(p, n);
  pos_ += n;
}

void ZLBByteSink::Rewind(const Mark& mark) {
  Truncate(mark.pos);
  pos_ = mark.pos;
  crc_ = mark.crc;
}

ZLBFileSink::ZLBFileSink(int fd, std::string shown_name)
    : fd_(fd), shown_(std::move(shown_name)), buf_() {
  buf_.reserve(256 * 1024);
}

// The buffer never grows beyond the capacity reserved in the constructor: each time it fills,
// Flush writes it out and flushed_ counts the bytes already on disk.
void ZLBFileSink::Put(const std::uint8_t* data, std::size_t n) {
  while (n > 0) {
    std::size_t k = std::min(n, buf_.capacity() - buf_.size());
    buf_.insert(buf_.end(), data, data + k);
    data += k;
    n -= k;
    if (buf_.size() == buf_.capacity()) Flush();
  }
}

void ZLBFileSink::Flush() {
  if (!buf_.empty() && !WriteFull(fd_, buf_.data(), buf_.size())) {
    throw ArchiveError("Unable to write " + shown_ + ": " + std::strerror(errno));
  }
  flushed_ += buf_.size();
  buf_.clear();
}

// A position inside the buffered part only shrinks the buffer; an earlier one drops the buffer,
// truncates the file and seeks so that the next Flush appends at pos.
void ZLBFileSink::Truncate(std::uint64_t pos) {
  if (pos >= flushed_) {
    buf_.resize(static_cast<std::size_t>(pos - flushed_));
    return;
  }
  buf_.clear();
  if (ftruncate(fd_, static_cast<off_t>(pos)) != 0 || lseek(fd_, static_cast<off_t>(pos), SEEK_SET) < 0) {
    throw ArchiveError("Unable to write " + shown_ + ": " + std::strerror(errno));
  }
  flushed_ = pos;
}

ZLBDeflater::ZLBDeflater(int level) {
  std::memset(&z_, 0, sizeof z_);
  if (deflateInit(&z_, level) != Z_OK) throw ArchiveError("zlib could not be initialised");
}

ZLBDeflater::~ZLBDeflater() { deflateEnd(&z_); }

// The loop continues while a chunk comes back full, because zlib may hold more output, and when
// finishing it continues until Z_STREAM_END; the return value counts only the compressed bytes
// written during this call.
std::uint64_t ZLBDeflater::Feed(const std::uint8_t* p, std::size_t n, bool finish, ZLBByteSink& out) {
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

}  // namespace ambrelet
