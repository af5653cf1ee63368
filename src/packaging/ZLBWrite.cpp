// TZLBArchive: writing archives, and folder trees as nested archives.

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "base/AtomicFile.h"
#include "base/Crc32.h"
#include "base/FileUtil.h"
#include "packaging/TZLBArchive.h"
#include "base/Text.h"

namespace ambrelet {
namespace {

// The largest value a 32-bit record or trailer field can hold; member sizes, offsets and the
// archive length are checked against it before they are narrowed to std::uint32_t.
constexpr std::uint64_t kMaxField = 0xFFFFFFFFull;
// Member content is read, then fed to the deflater or copied, in blocks of this size.
constexpr std::size_t kInputBlock = 64 * 1024;

// The content of one member: a file or bytes in memory, read from the
// start (again, when a deflated attempt is replaced by a stored copy).
class MemberInput {
 public:
  // Content held in memory takes its size and executable flag from the source; a disk file is
  // opened and must be a regular file, with its size and owner-execute bit taken from fstat. A
  // failed open, a failed fstat or a file that is not regular all give the same "Unable to open
  // file" error.
  explicit MemberInput(const TZLBSource& src) : src_(src) {
    if (src.Content) {
      size_ = src.Content->size();
      executable_ = src.Executable;
      return;
    }
    fd_ = UniqueFd(open(src.DiskPath.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (!fd_ || fstat(fd_.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
      throw ArchiveError("Unable to open file (" + src.DiskPath + ")");
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    executable_ = (st.st_mode & S_IXUSR) != 0;
  }
  std::uint64_t Size() const { return size_; }
  bool Executable() const { return executable_; }
  // Needed when a deflated attempt is dropped: the stored copy must read the content again from
  // byte 0. For memory content, resetting pos_ is enough.
  void Restart() {
    pos_ = 0;
    if (fd_ && lseek(fd_.get(), 0, SEEK_SET) < 0) throw ArchiveError("Unable to read file (" + src_.DiskPath + ")");
  }
  std::size_t Read(std::uint8_t* buf, std::size_t n) {
    if (src_.Content) {
      // The count is clamped to the bytes that are left, so a read past the end answers 0, and
      // that 0 ends the caller's loops. For example, 100 bytes read with n = 64 give 64, then 36,
      // then 0.
      std::size_t k = std::min<std::size_t>(n, src_.Content->size() - pos_);
      std::memcpy(buf, src_.Content->data() + pos_, k);
      pos_ += k;
      return k;
    }
    ssize_t got = ReadFull(fd_.get(), buf, n);
    if (got < 0) throw ArchiveError("Unable to read file (" + src_.DiskPath + ")");
    return static_cast<std::size_t>(got);
  }

 private:
  // Held by reference, so the TZLBSource must outlive this reader.
  const TZLBSource& src_;
  UniqueFd fd_;
  std::uint64_t size_ = 0;
  std::size_t pos_ = 0;
  bool executable_ = false;
};

}  // namespace

// mkstemp creates the file under a unique name, and the descriptor is closed at once. The empty
// file stays on disk under that name for the caller to overwrite and later remove.
void TZLBArchive::GetTempArchiveName(std::string& name) {
  std::string tmpl = TempDirectory() + "/ZLBXXXXXX";
  int fd = mkstemp(tmpl.data());
  if (fd < 0) throw Error("Unable to create a temporary file in " + TempDirectory() + ": " + std::strerror(errno));
  close(fd);
  name = tmpl;
}

// A trailing slash is trimmed, except on "/" itself. Entries are examined with lstat, so a link to
// a folder is listed as a plain entry and is not descended into. A subfolder's contents reach
// files before this folder's own entries, because the recursive call appends directly while here
// is appended last. A folder that cannot be opened adds nothing and raises no error.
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
    // An entry that vanished between readdir and lstat is skipped.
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

void TZLBArchive::WriteArchive(ZLBByteSink& out, const std::string& shown_name,
                               const std::vector<TZLBSource>& files) {
  const int level = ZlibLevelOf(CompressionLevel);
  // Records store the enum's ordinal as their Level, not the zlib level.
  const auto ordinal = static_cast<std::uint8_t>(CompressionLevel);

  // Check every name first: nothing is written for a list that cannot be.
  std::vector<std::uint8_t> directory(files.size() * kZLBRecordSize);
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!IsSafeMemberName(files[i].FileName)) {
      throw ArchiveError("File name (" + PrintableText(files[i].FileName) + ") cannot be stored in an archive");
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (files[j].Path == files[i].Path && SameText(files[j].FileName, files[i].FileName)) {
        throw ArchiveError(shown_name + ": two members would be named " + files[i].FileName + " (" +
                           files[j].FileName + " is already there)");
      }
    }
    // This first pass encodes records that carry only the names. EncodeEntry rejects a name that
    // cannot be stored before any byte reaches out. The second pass overwrites each record in
    // place once its sizes are known.
    EncodeEntry(TZLBFileEntry{files[i].FileName, files[i].Path}, directory.data() + i * kZLBRecordSize);
  }

  std::vector<std::uint8_t> block(kInputBlock);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto& src = files[i];
    const std::string shown_src = src.Content ? src.FileName : src.DiskPath;
    MemberInput in(src);
    if (in.Size() > kMaxField) throw ArchiveError(shown_src + " is too large for an archive (4 GiB at most)");
    TZLBFileEntry e{src.FileName, src.Path};
    e.Attributes = in.Executable() ? kZLBExecutable : 0;
    // The mark lets a deflated attempt be undone, and its position becomes the member's Offset,
    // which must fit in 32 bits.
    const auto start = out.Here();
    if (start.pos > kMaxField) throw ArchiveError(shown_name + " would grow beyond 4 GiB");

    EnterPhase(Phase::Extraction, "Compressing " + src.FileName, in.Size());
    // The member skips deflate when the level is fcNone, when it is empty, or when the source asks
    // for it to be stored.
    bool stored = level == 0 || in.Size() == 0 || src.Store;
    if (!stored) {
      ZLBDeflater deflater(level);
      std::uint32_t crc = 0;
      std::uint64_t size = 0;
      std::uint64_t packed = 0;
      // The last Feed, made with got == 0, has finish set and flushes the zlib stream. Progress
      // advances once per block read.
      for (;;) {
        std::size_t got = in.Read(block.data(), block.size());
        crc = Crc32(crc, block.data(), got);
        size += got;
        packed += deflater.Feed(block.data(), got, got == 0, out);
        if (got == 0) break;
        Advance(got);
      }
      // When deflate does not shrink the member, or the content grew past 4 GiB while being read,
      // Rewind drops the deflated bytes and restores the running CRC, and the member is stored
      // instead. For example, 1000 bytes that deflate to 1011 are stored.
      if (packed >= size || size > kMaxField) {
        out.Rewind(start);
        stored = true;
      } else {
        e.Size = static_cast<std::uint32_t>(size);
        e.PackedSize = static_cast<std::uint32_t>(packed);
        e.CRC = crc;
        e.Stored = 0;
        e.Level = ordinal;
      }
    }
    if (stored) {
      std::uint32_t crc = 0;
      std::uint64_t size = 0;
      in.Restart();
      // Size and CRC are measured from the bytes actually read, not from in.Size(), so the record
      // matches what was written.
      while (std::size_t got = in.Read(block.data(), block.size())) {
        crc = Crc32(crc, block.data(), got);
        out.Write(block.data(), got);
        size += got;
      }
      if (size > kMaxField) throw ArchiveError(shown_src + " is too large for an archive (4 GiB at most)");
      e.Size = e.PackedSize = static_cast<std::uint32_t>(size);
      e.CRC = size == 0 ? 0 : crc;
      e.Stored = 1;
      e.Level = 0;
    }
    e.Offset = static_cast<std::uint32_t>(start.pos);
    // The checks of position and member size come before anything is narrowed to std::uint32_t.
    if (out.Position() > kMaxField) throw ArchiveError(shown_name + " would grow beyond 4 GiB");
    EncodeEntry(e, directory.data() + i * kZLBRecordSize);
  }

  TZLBTrailer t;
  t.EntryCount = static_cast<std::uint32_t>(files.size());
  t.FormatMark = 1;
  // The directory begins right after the last member.
  t.DirectoryOffset = static_cast<std::uint32_t>(out.Position());
  // At level 0 the records are written raw. Otherwise they are deflated as a single finished
  // stream, and the packed size is what Feed reports.
  if (level == 0) {
    out.Write(directory.data(), directory.size());
    t.DirectoryPackedSize = static_cast<std::uint32_t>(directory.size());
    t.DirectoryCompressed = 0;
  } else {
    ZLBDeflater deflater(level);
    t.DirectoryPackedSize = static_cast<std::uint32_t>(deflater.Feed(directory.data(), directory.size(), true, out));
    t.DirectoryCompressed = 1;
  }
  if (out.Position() > kMaxField) throw ArchiveError(shown_name + " would grow beyond 4 GiB");
  // The sink's running CRC covers the members and the directory, with rewound attempts already
  // removed. It is taken before the trailer itself is written, so the trailer is not part of it.
  t.ArchiveCRC = out.Crc();
  std::uint8_t raw[kZLBTrailerSize];
  EncodeTrailer(t, raw);
  out.Write(raw, sizeof raw);
  out.Flush();
  // The phase is reset here only on success; the callers reset it when an exception is thrown.
  phase_ = Phase::Idle;
}

// The file is written through an AtomicFile and committed only after WriteArchive has returned.
// Any exception resets the phase and is then rethrown.
void TZLBArchive::CreateArchive(const std::string& archive_file, const std::vector<TZLBSource>& files) {
  try {
    std::optional<AtomicFile> file;
    try {
      file.emplace(archive_file);
    } catch (const FileWriteError& e) {
      throw ArchiveError("Unable to create file (" + archive_file + "): " + std::strerror(e.Code()));
    }
    ZLBFileSink out(file->Fd(), archive_file);
    WriteArchive(out, archive_file, files);
    // The umask can only be read by setting it, so it is restored at once. The file then gets 0666
    // minus the mask, like a newly created file.
    mode_t mask = umask(0);
    umask(mask);
    try {
      file->Commit(0666 & ~mask);
    } catch (const FileWriteError& e) {
      throw ArchiveError("Unable to write " + archive_file + ": " + std::strerror(e.Code()));
    }
  } catch (...) {
    phase_ = Phase::Idle;
    throw;
  }
}

// The sink clears bytes when it is constructed. On failure, bytes is cleared again so the caller
// never keeps a partial archive.
void TZLBArchive::CreateArchiveInMemory(std::vector<std::uint8_t>& bytes, const std::vector<TZLBSource>& files) {
  ZLBMemorySink out(bytes);
  try {
    WriteArchive(out, "(memory)", files);
  } catch (...) {
    phase_ = Phase::Idle;
    bytes.clear();
    throw;
  }
}

namespace {

// Each folder adds one level of nested archive, and deeper trees are refused.
constexpr int kMaxTreeDepth = 64;

// Trailing slashes are stripped before the last component is taken: "a/b/" gives "b", "name" gives
// "name", and "/" gives an empty string.
std::string BaseName(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Answers an empty string when the path cannot be resolved.
std::string RealPath(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// The prefix must end at a path separator: a root of "/a" holds "/a" and "/a/b" but not "/ab", and
// a root of "/" holds every absolute path.
bool Inside(const std::string& path, const std::string& root) {
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          (root == "/" || path[root.size()] == '/'));
}

// temps lists every temporary nested archive so the caller can delete them all; open_folders is
// used to detect link cycles.
struct TreeBuild {
  TZLBArchive& writer;
  const TreeArchiveOptions& options;
  std::vector<std::string> temps;
  // Real paths of the folders being archived, outermost first.
  std::vector<std::string> open_folders;

  void Warn(const std::string& message) const {
    if (options.OnWarning) options.OnWarning(message);
  }

  // Builds archive_file from inputs; root: the real path links must stay
  // inside, empty at the top where each input is its own.
  void Build(const std::string& archive_file, const std::vector<std::string>& inputs, const std::string& root,
             int depth) {
    // At the top, where root is empty, each input is resolved and chooses its own root: a folder
    // is its own root, and a file's root is the folder that holds it. Below the top, only links
    // are resolved, and their targets must lie inside root.
    std::vector<TZLBSource> sources;
    for (const auto& input : inputs) {
      struct stat st;
      if (lstat(input.c_str(), &st) != 0) throw ArchiveError("Unable to open file (" + input + ")");
      std::string here_root = root;
      if (S_ISLNK(st.st_mode) || root.empty()) {
        const std::string real = RealPath(input);
        // stat replaces the lstat result with the target's, so a link to a folder is archived as a
        // folder and a dangling link is warned about and skipped.
        if (real.empty() || stat(input.c_str(), &st) != 0) {
          Warn(input + ": a link that leads nowhere; left out");
          continue;
        }
        if (!root.empty() && !Inside(real, root)) {
          Warn(input + ": a link that leads outside " + root + "; left out");
          continue;
        }
        if (root.empty()) here_root = S_ISDIR(st.st_mode) ? real : RealPath(FolderOf(input));
      }
      TZLBSource s;
      s.DiskPath = input;
      s.FileName = BaseName(input);
      // A folder becomes a stored member named "<name>.x". Its children are sorted into a stable
      // order, built recursively into a temporary archive, and that file then serves as the
      // member's DiskPath.
      if (S_ISDIR(st.st_mode)) {
        const std::string real = RealPath(input);
        // open_folders holds the real paths of every folder being built, plus options.Root when
        // one is given, so a link back into any of them is refused instead of recursing without
        // end.
        if (std::find(open_folders.begin(), open_folders.end(), real) != open_folders.end()) {
          throw ArchiveError(input + ": a link that leads back into a folder that holds it");
        }
        if (depth >= kMaxTreeDepth) throw ArchiveError(input + ": folders nested too deeply");
        s.FileName += ".x";
        // Its members are compressed already; kept unchanged, it is
        // unpacked where it lies.
        s.Store = true;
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
        // The pop is skipped when Build throws, but the whole build is then abandoned anyway.
        open_folders.push_back(real);
        Build(nested, children, here_root, depth + 1);
        open_folders.pop_back();
        s.DiskPath = nested;
      } else if (!S_ISREG(st.st_mode)) {
        continue;  // sockets, pipes and devices have no content to keep
      } else if (options.LeaveOut && options.LeaveOut(input)) {
        continue;
      } else if (options.LeaveOutPlainX && s.FileName.size() > 2 &&
                 SameText(s.FileName.substr(s.FileName.size() - 2), ".x")) {
        Warn(input + ": a file named like a nested archive would be unpacked as a folder; left out");
        continue;
      }
      // A folder's ".x" name can clash with a file of the same name; that clash is refused here
      // instead of producing two members that share a name.
      for (const auto& other : sources) {
        if (SameText(other.FileName, s.FileName)) {
          throw ArchiveError(input + ": a member named " + other.FileName + " is already in the archive of " +
                             FolderOf(input));
        }
      }
      sources.push_back(std::move(s));
    }
    // Nested archives are written before the archive that reads them.
    writer.CreateArchive(archive_file, sources);
  }

  static std::string options_root_shown(const std::string& root) { return root; }
};

}  // namespace

// A given options.Root is resolved and used as the root even for the top-level inputs, so those
// inputs are then resolved only when they are links. The temporary archives are removed whether
// the build succeeds or throws.
void CreateTreeArchive(TZLBArchive& writer, const std::string& archive_file,
                       const std::vector<std::string>& inputs, const TreeArchiveOptions& options) {
  TreeBuild build{writer, options, {}, {}};
  std::string root;
  if (!options.Root.empty()) {
    root = RealPath(options.Root);
    if (root.empty()) throw ArchiveError("Unable to open folder (" + options.Root + ")");
    build.open_folders.push_back(root);
  }
  try {
    build.Build(archive_file, inputs, root, 0);
  } catch (...) {
    for (const auto& t : build.temps) unlink(t.c_str());
    throw;
  }
  for (const auto& t : build.temps) unlink(t.c_str());
}

}  // namespace ambrelet
