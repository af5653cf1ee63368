#pragma once
// The payload: a ZLB archive appended to an executable, followed by a
// footer that names it. The executable keeps running normally; a runtime
// that finds a payload in itself unpacks it into a private temporary
// folder QXTemp<n> and loads the project from there.
//
// Footer (40 bytes, the last bytes of the file, little-endian):
//   0  u64  offset of the payload from the start of the file
//   8  u64  length of the payload
//   16 u32  version, 1
//   20 u32  CRC-32 of bytes 0..19 followed by bytes 24..39
//   24 16   magic: "WEXTRESOR" and seven zero bytes
// The payload must end where the footer begins.

#include <cstdint>
#include <string>
#include <vector>

namespace ambrelet {

class TZLBArchive;

inline constexpr std::size_t kPayloadFooterSize = 40;
inline constexpr std::uint32_t kPayloadVersion = 1;

struct PayloadLocation {
  std::uint64_t Offset = 0;
  std::uint64_t Length = 0;
};

// Finds a valid footer at the end of the open file; false when there is
// none or it does not check out.
bool FindPayload(int fd, PayloadLocation& where);

// The footer for a payload of length bytes that starts at offset.
void EncodePayloadFooter(std::uint64_t offset, std::uint64_t length,
                         std::uint8_t out[kPayloadFooterSize]);

// True when exe_file carries a usable payload footer. Never throws.
bool HasPayload(const std::string& exe_file);
bool HasPayload(int exe_fd);

// Writes the payload bytes of exe_file to target_file (created or
// overwritten). Throws Error naming exe_file when it has no payload.
void SavePayload(const std::string& exe_file, const std::string& target_file);
// The same from an open executable; exe_file names it in messages.
void SavePayload(int exe_fd, const std::string& exe_file, const std::string& target_file);

// Writes output: a copy of runtime (without any payload it already
// carries), then the archive, then the footer. output keeps the runtime's
// permission bits and appears only when complete.
void AppendPayload(const std::string& runtime, const std::string& archive,
                   const std::string& output);

// Process-wide state. TempFolder: the folder this process created, without
// a trailing '/', empty when none. BaseFolder: where the project is read
// from, with a trailing '/'.
std::string& TempFolder();
std::string& BaseFolder();

// Creates $TMPDIR/QXTemp<n> (else /tmp), n the first number up to 100
// whose name is free, then a random number of ten or more digits: any
// existing entry (file, folder or link) is skipped. The folder is made with
// mode 0700 by one exclusive mkdir and holds the file ".QXTemp-owner"
// (process id, user, program), locked for as long as this process runs.
// Removes abandoned folders first (RemoveAbandonedTempFolders). Sets
// TempFolder.
void CreateTempFolder();

// Removes the QXTemp<n> folders in base that this user's programs left
// when they ended without cleaning up (killed, crashed): those whose owner
// file is no longer locked. Never touches another user's folder, a link,
// a folder without an owner file, or one whose program still runs.
void RemoveAbandonedTempFolders(const std::string& base);

// Unpacks a saved runtime payload in the folder of data_file: its members
// into that folder, gfx.x into Graphics/, snd.x into Sounds/, Additional.x
// and any other "<folder>.x" member as folder trees. The folder is the
// start-up's own, removed whole when this fails: new files are written
// straight under their names (TZLBArchive::OwnDestination).
void UnpackPayload(const std::string& data_file);

// Bounds what one unpacking may write in total: 2064 times the size of
// the outermost archive (at least 16 MiB), so that records sharing data
// or archives nested in archives cannot fill the disk.
class UnpackBudget {
 public:
  UnpackBudget(const std::string& archive, std::uint64_t archive_size);
  static UnpackBudget For(const std::string& archive_file);
  // Counts bytes about to be written; throws ArchiveError naming the
  // archive when the bound is passed.
  void Spend(std::uint64_t bytes);

 private:
  std::string archive_;
  std::uint64_t limit_;
  std::uint64_t spent_ = 0;
};

// Unpacks every regular "<name>.x" file of folder (ending with '/') with
// UnpackNested, except those named in keep (compared ignoring case).
void UnpackFolderArchives(const std::string& folder, const std::vector<std::string>& keep, UnpackBudget& budget);

// Extracts archive_file (a ".x") into the folder named after it, unpacks
// every ".x" found there the same way, then deletes archive_file. Member
// CRCs are checked; the folder name must be safe ("...x" is refused); a
// link in a folder's place is never followed; on failure everything this
// call created is removed again.
void UnpackNested(const std::string& archive_file);
void UnpackNested(const std::string& archive_file, UnpackBudget& budget);

// Extracts the open archive into dest_folder, then unpacks every ".x"
// member written (not one that OnReplaceFile kept) as UnpackNested does:
// `archive extract --nested`. The whole of it is counted against budget.
void ExtractArchiveNested(TZLBArchive& archive, const std::string& dest_folder, UnpackBudget& budget);

// Deletes a folder with everything in it. Links are removed, never
// followed. Throws "Aborted deleting Directory: <folder>file: <entry>".
void DeleteFolderTree(const std::string& folder);

}  // namespace ambrelet
