#pragma once
// TZLBArchive: reads and writes ZLB archives, the one container format of
// Ambrelet (gfx.x, snd.x, Additional.x, the payload Data.Wex).
//
// Layout: the members' data back to back from position 0, then the
// directory (532-byte records, usually one zlib stream), then a 36-byte
// trailer whose CRC-32 covers everything before it. Little-endian. Names
// in records are Windows-1252 short strings on disk and UTF-8 here; a
// record's Path uses backslashes, the file system uses '/'.
//
// Only the directory is held in memory; members stream in pieces.

#include <cstdint>
#include <functional>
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
// The archive CRC reads pieces of this size.
inline constexpr std::size_t kZLBCrcPiece = 10240;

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
};

// The byte layout, exposed so tests and tools can build and inspect
// archives directly.
void EncodeTrailer(const TZLBTrailer& trailer, std::uint8_t out[kZLBTrailerSize]);
TZLBTrailer DecodeTrailer(const std::uint8_t in[kZLBTrailerSize]);
// Throws ArchiveError when a name is longer than 255 bytes in
// Windows-1252 or holds a character the code page lacks.
void EncodeEntry(const TZLBFileEntry& entry, std::uint8_t out[kZLBRecordSize]);
TZLBFileEntry DecodeEntry(const std::uint8_t in[kZLBRecordSize]);

// CRC-32 (IEEE 802.3, as zlib computes it) of a file's bytes from its
// start up to exclude_tail bytes before its end; 0 when nothing is left.
// The file position is not used or changed.
std::uint32_t StreamCRC32(int fd, std::uint64_t exclude_tail);

// One file to be written as a member.
struct TZLBSource {
  std::string DiskPath;  // where the content is read from
  std::string FileName;  // member name (UTF-8)
  std::string Path;      // record path with backslashes, empty when none
};

class TZLBArchive {
 public:
  TZLBArchive();
  virtual ~TZLBArchive();
  TZLBArchive(const TZLBArchive&) = delete;
  TZLBArchive& operator=(const TZLBArchive&) = delete;

  // Published properties.
  TFileCompressionLevel CompressionLevel = TFileCompressionLevel::fcDefault;
  bool ExtractWithPath = false;
  bool CheckCRC = false;
  bool SavePaths = false;
  bool RecursePaths = false;

  // Events.
  std::function<void(const std::string& filename, bool& replace)> OnReplaceFile;
  std::function<void(const std::string& filename)> OnFileExtracted;
  std::function<void(TZLBArchive& sender)> OnArchiveOpened;
  std::function<void(const std::string& msg, int percentage)> OnProgress;
  // Declared for completeness; nothing raises them.
  std::function<void(const std::string& filename)> OnStreamExtracted;
  std::function<void(const std::string& msg)> OnErrorLogged;

  // False only for an empty name; other failures throw ArchiveError.
  bool OpenArchive(const std::string& file_name);
  void CloseArchive();
  int FileCount() const;
  void GetFileEntry(int index, TZLBFileEntry& entry) const;
  // Extracts every member below dest_folder. Member names and paths that
  // would leave the folder are refused before anything is written, no
  // link inside the destination is followed, and a member that fails is
  // removed rather than left half-written.
  void ExtractArchive(const std::string& dest_folder);
  // Inflates every member without writing it and checks its size and
  // CRC-32; throws "File (%d) is corrupt" for the first bad one. Names and
  // paths that extraction would refuse fail the test too.
  void TestArchive();

  // A new, empty, uniquely named file in the temporary folder.
  virtual void GetTempArchiveName(std::string& name);
  // Appends the entries below folder: subfolders' entries before those of
  // the folder holding them.
  virtual void ListFolder(const std::string& folder, std::vector<std::string>& files);

  // Writes an archive of the given files in order, at CompressionLevel.
  // The archive appears under its name only when complete.
  void CreateArchive(const std::string& archive_file, const std::vector<TZLBSource>& files);

  const std::string& ArchiveName() const { return name_; }
  const TZLBTrailer& Trailer() const { return trailer_; }

 private:
  enum class Phase { Idle, Directory, Extraction };
  void EnterPhase(Phase phase, const std::string& message, std::uint64_t total);
  void Advance(std::uint64_t amount);
  void Report();
  void ReadDirectory(int fd, std::uint64_t file_size);
  void CheckNamesAreSafe(bool with_paths) const;
  // Streams member index to sink in pieces; throws "File (%d) is corrupt".
  // The CRC-32 of the content is computed only when crc is given.
  void ReadMember(int fd, std::uint64_t data_end, int index,
                  const std::function<void(const std::uint8_t*, std::size_t)>& sink,
                  std::uint32_t* crc);
  // False when OnReplaceFile kept an existing file.
  bool WriteMember(int archive_fd, std::uint64_t data_end, int index,
                   const std::string& dest_folder);

  std::string name_;
  TZLBTrailer trailer_;
  std::vector<TZLBFileEntry> entries_;
  Phase phase_ = Phase::Idle;
  std::string phase_message_;
  std::uint64_t total_ = 0;
  std::uint64_t done_ = 0;
  bool destroying_ = false;
};

// The zlib level a compression level stands for (fcNone: 0, stored).
int ZlibLevelOf(TFileCompressionLevel level);

// Writes an archive of files and folders: a file becomes a member under
// its own name, a folder becomes a nested archive member "<name>.x" built
// the same way from the folder's entries (sorted by name). Throws
// ArchiveError naming the offending input.
void CreateTreeArchive(TZLBArchive& writer, const std::string& archive_file,
                       const std::vector<std::string>& inputs);

}  // namespace ambrelet
