#pragma once
// TZLBArchive: reads and writes ZLB archives, the one container format of
// Ambrelet (gfx.x, snd.x, Additional.x, the payload Data.Wex). The byte
// layout is in ZLBFormat.h. Opening, listing and progress live in
// TZLBArchive.cpp, extraction in ZLBExtract.cpp, writing in ZLBWrite.cpp.
//
// Only the directory is held in memory; members stream in pieces.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "packaging/ZLBFormat.h"

namespace ambrelet {

class UniqueFd;

// One file to be written as a member.
struct TZLBSource {
  std::string DiskPath;  // where the content is read from
  std::string FileName;  // member name (UTF-8)
  std::string Path;      // record path with backslashes, empty when none
  // The content itself, in place of DiskPath.
  std::optional<std::string> Content = std::nullopt;
  bool Executable = false;  // for Content; a file's own mode counts otherwise
  // Written unchanged, never deflated: a nested archive, whose members are
  // compressed already, can then be unpacked where it lies.
  bool Store = false;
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
  // The destination is a folder of this process's own that nothing reads
  // before extraction ends and that is removed whole when it fails (the
  // start-up's temporary folder): members are then created under their
  // own names instead of a temporary name renamed into place. A member
  // that fails is still removed, and an existing file is still replaced
  // by renaming, never written through.
  bool OwnDestination = false;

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
  // Opens the archive that fills length bytes of file from offset on (a
  // program's payload, a stored member of another archive); shown_name
  // names it in messages. The range must lie inside the file. known_crc:
  // the CRC-32 of all of it but its trailer, when the archive holding it
  // has computed it over the same bytes (see NotedCRC); the trailer is
  // checked against it instead of reading everything again.
  void OpenArchiveRange(const std::string& file, std::uint64_t offset, std::uint64_t length,
                        const std::string& shown_name, std::optional<std::uint32_t> known_crc = std::nullopt);
  // Opens an archive held in memory; shown_name names it in messages.
  void OpenArchiveBytes(std::vector<std::uint8_t> bytes, const std::string& shown_name);
  void CloseArchive();
  int FileCount() const;
  void GetFileEntry(int index, TZLBFileEntry& entry) const;
  // Extracts every member below dest_folder. Member names and paths that
  // would leave the folder, and data ranges that break the layout, are
  // refused before anything is written; no link inside the destination
  // is followed, and a member that fails is removed rather than left
  // half-written. A write that fails is reported as such (folder, reason,
  // space needed), not as a corrupt member.
  void ExtractArchive(const std::string& dest_folder);
  // The same for the members that wanted answers true for; every check
  // still covers the whole archive.
  void ExtractArchive(const std::string& dest_folder, const std::function<bool(int index)>& wanted);
  // Where the open archive lies: its file and the position of its first
  // byte in it (0 unless opened as a range; empty file for memory).
  const std::string& SourceFile() const { return file_; }
  std::uint64_t SourceOffset() const { return range_offset_; }
  // Where ExtractArchive(dest_folder) puts member index.
  std::string MemberTarget(int index, const std::string& dest_folder) const;
  // The sum of the members' sizes: what extraction writes.
  std::uint64_t UnpackedSize() const;
  // The CRC-32 of the open archive's bytes [begin, end), when opening
  // noted it on its pass over the archive: the ranges from the start of a
  // stored member to its end, or to kZLBTrailerSize bytes before it (what
  // the trailer of an archive stored there covers). Empty otherwise.
  std::optional<std::uint32_t> NotedCRC(std::uint64_t begin, std::uint64_t end) const;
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
  // Two names that differ only in case are refused: the start-up finds
  // members ignoring case.
  void CreateArchive(const std::string& archive_file, const std::vector<TZLBSource>& files);
  void CreateArchiveInMemory(std::vector<std::uint8_t>& out, const std::vector<TZLBSource>& files);

  const std::string& ArchiveName() const { return name_; }
  const TZLBTrailer& Trailer() const { return trailer_; }

 private:
  enum class Phase { Idle, Directory, Extraction };
  void EnterPhase(Phase phase, const std::string& message, std::uint64_t total);
  void Advance(std::uint64_t amount);
  void Report();
  // The open archive's bytes for one operation; fd holds a file open.
  std::unique_ptr<ZLBByteSource> OpenSource(UniqueFd& fd) const;
  // Reads the trailer and directory of the file (or range) just named.
  void ReadOpenedFile(std::optional<std::uint32_t> known_crc);
  void ReadTrailerAndDirectory(const ZLBByteSource& source, std::optional<std::uint32_t> known_crc);
  void ReadDirectory(const ZLBByteSource& source);
  void CheckNamesAreSafe(bool with_paths) const;
  // Throws when a wanted member's name or folder is longer than a file
  // name may be here.
  void CheckNamesFit(bool with_paths, const std::function<bool(int index)>& wanted) const;
  // Members lie back to back from position 0 up to the directory: a
  // record whose data overlap another's or leave a gap is corrupt.
  void CheckLayout() const;
  // Streams member index to sink in pieces; throws "File (%d) is corrupt".
  // The CRC-32 of the content is computed only when crc is given.
  // block: a buffer of kZLBReadBlock bytes, kept for a whole operation.
  void ReadMember(const ZLBByteSource& source, int index, std::uint8_t* block,
                  const std::function<void(const std::uint8_t*, std::size_t)>& sink,
                  std::uint32_t* crc);
  // The destination's folders, each opened once for a whole extraction.
  class Folders;
  // False when OnReplaceFile kept an existing file. still_needed: the
  // bytes this and the later members need, named when a write fails.
  bool WriteMember(const ZLBByteSource& source, int index, Folders& folders, std::uint8_t* block,
                   std::uint64_t still_needed);
  void WriteArchive(ZLBByteSink& out, const std::string& shown_name, const std::vector<TZLBSource>& files);

  std::string name_;
  std::string file_;  // what is opened: name_, or the file holding the range
  std::uint64_t range_offset_ = 0;
  std::uint64_t range_length_ = 0;
  bool ranged_ = false;
  std::shared_ptr<const std::vector<std::uint8_t>> memory_;
  TZLBTrailer trailer_;
  std::vector<TZLBFileEntry> entries_;
  std::vector<ZLBCrcMark> crc_marks_;  // see NotedCRC
  Phase phase_ = Phase::Idle;
  std::string phase_message_;
  std::uint64_t total_ = 0;
  std::uint64_t done_ = 0;
  bool destroying_ = false;
};

// Writes an archive of files and folders: a file becomes a member under
// its own name, a folder becomes a nested archive member "<name>.x" built
// the same way from the folder's entries (sorted by name). Throws
// ArchiveError naming the offending input.
// A link is followed only when it leads to a place inside the input it
// was found in; any other link is left out with a warning, and a link
// that leads back into a folder holding it is refused.
struct TreeArchiveOptions {
  // Plain files named "*.x" below the inputs are left out with a warning:
  // unpacking would take them for nested archives.
  bool LeaveOutPlainX = false;
  // The folder that links may lead into (the project); when empty, each
  // input is its own, and the inputs themselves are followed.
  std::string Root;
  std::function<void(const std::string&)> OnWarning;
  // Regular files for which this answers true are left out, without a
  // word (the caller warns).
  std::function<bool(const std::string& path)> LeaveOut;
};
void CreateTreeArchive(TZLBArchive& writer, const std::string& archive_file,
                       const std::vector<std::string>& inputs, const TreeArchiveOptions& options = {});

}  // namespace ambrelet
