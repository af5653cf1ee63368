#include "packaging/Payload.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "base/AtomicFile.h"
#include "base/Crc32.h"
#include "base/FileUtil.h"
#include "base/Text.h"
#include "packaging/PayloadSignals.h"
#include "packaging/TZLBArchive.h"

namespace ambrelet {
namespace {

constexpr char kMagic[16] = {'W', 'E', 'X', 'T', 'R', 'E', 'S', 'O', 'R', 0, 0, 0, 0, 0, 0, 0};
constexpr int kMaxNesting = 32;
// Unpacking may write this many times the outermost archive's size: one
// level of deflate gives at most about 1032:1, and the archives nested in
// it are stored, not compressed again.
constexpr std::uint64_t kUnpackRatio = 2 * kZLBMaxInflateRatio;
constexpr std::uint64_t kMinUnpackLimit = 16ull << 20;

void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put64(std::uint8_t* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint64_t GetN(const std::uint8_t* p, int n) {
  std::uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

std::uint32_t FooterCRC(const std::uint8_t* footer) {
  std::uint32_t crc = Crc32(0, footer, 20);
  return Crc32(crc, footer + 24, 16);
}

std::string OsError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Copies length bytes of in from offset to out (at its position). The
// kernel copies without passing the bytes through this process where the
// file systems allow it.
bool CopyRange(int in, std::uint64_t offset, std::uint64_t length, int out) {
  while (length > 0) {
    auto off = static_cast<off64_t>(offset);
    ssize_t n = copy_file_range(in, &off, out, nullptr, static_cast<std::size_t>(std::min<std::uint64_t>(length, 1u << 30)), 0);
    if (n <= 0) break;  // not here (another file system, an old kernel): copy by hand
    offset += static_cast<std::uint64_t>(n);
    length -= static_cast<std::uint64_t>(n);
  }
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(std::min<std::uint64_t>(length, 256 * 1024)));
  while (length > 0) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), length));
    if (PreadFull(in, buf.data(), n, offset) != static_cast<ssize_t>(n)) return false;
    if (!WriteFull(out, buf.data(), n)) return false;
    offset += n;
    length -= n;
  }
  return true;
}

std::string LowerExtension(const std::string& name) {
  auto dot = name.rfind('.');
  if (dot == std::string::npos) return "";
  return LowerName(name.substr(dot));
}

// What one call of UnpackNested created, undone when it fails.
struct Journal {
  std::vector<std::pair<std::string, bool>> created;  // path, is a folder
  void Undo() {
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
      if (it->second) {
        try {
          DeleteFolderTree(it->first);
        } catch (const std::exception&) {
        }
      } else {
        unlink(it->first.c_str());
      }
    }
    created.clear();
  }
};

// The folder an archive "<name>.x" unpacks into must be a plain name of
// its own: "...x" would give "..", ".x" the folder holding it.
std::string NestedFolderName(const std::string& archive_file) {
  const std::string name = NameOf(archive_file);
  auto dot = name.rfind('.');
  std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  if (!IsSafeMemberName(stem)) {
    throw ArchiveError(archive_file + ": the folder it would unpack into (\"" + stem + "\") is not a safe name");
  }
  return stem;
}

// Where a nested archive lies: a file of its own (deleted once unpacked),
// or a stored member of the archive being unpacked, read in place and
// never written out.
struct NestedPlace {
  std::string name;  // the archive's path as a file: parent folder + "<stem>.x"
  std::string file;  // the file holding the member; empty for a file of its own
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  std::uint32_t crc = 0;  // the member's CRC-32 in its parent
  int index = -1;         // the member's index in its parent
  // What the parent's CRC pass found for these bytes: all of them, and
  // all but the trailer (the archive's own CRC); empty when it did not.
  std::optional<std::uint32_t> found_crc;
  std::optional<std::uint32_t> found_archive_crc;
};

NestedPlace FilePlace(const std::string& file) {
  NestedPlace place;
  place.name = file;
  return place;
}

// Opens place, checking a member's CRC as extracting it would have: the
// archive's own CRC covers all of it but its trailer. Where the parent's
// pass found both, the bytes are not read again.
void OpenPlace(TZLBArchive& archive, const NestedPlace& place) {
  if (place.file.empty()) {
    archive.OpenArchive(place.name);
    return;
  }
  if (place.found_crc && place.found_archive_crc) {
    // The record's CRC first, as when the member was written out.
    if (*place.found_crc != place.crc) throw CorruptMember(place.index);
    archive.OpenArchiveRange(place.file, place.offset, place.length, place.name, place.found_archive_crc);
    return;
  }
  UniqueFd fd(open(place.file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) throw ArchiveError("Unable to open file (" + place.name + ")");
  try {
    archive.OpenArchiveRange(place.file, place.offset, place.length, place.name);
  } catch (const ArchiveError&) {
    const std::uint32_t crc =
        place.found_crc ? *place.found_crc : StreamCRC32(ZLBFileSource(fd.get(), place.offset, place.length), 0);
    if (crc != place.crc) throw CorruptMember(place.index);
    throw;
  }
  std::uint8_t trailer[kZLBTrailerSize];
  if (PreadFull(fd.get(), trailer, sizeof trailer, place.offset + place.length - kZLBTrailerSize) !=
          static_cast<ssize_t>(sizeof trailer) ||
      Crc32(archive.Trailer().ArchiveCRC, trailer, sizeof trailer) != place.crc) {
    archive.CloseArchive();
    throw CorruptMember(place.index);
  }
}

bool IsNestedName(const std::string& name) { return LowerExtension(name) == ".x"; }

// The stored ".x" members of the open archive, as they would lie in folder.
std::vector<NestedPlace> StoredArchives(const TZLBArchive& archive, const std::string& folder) {
  std::vector<NestedPlace> found;
  if (archive.SourceFile().empty()) return found;
  for (int i = 0; i < archive.FileCount(); ++i) {
    TZLBFileEntry e;
    archive.GetFileEntry(i, e);
    if (e.Stored != 0 && IsNestedName(e.FileName)) {
      const std::uint64_t end = std::uint64_t{e.Offset} + e.Size;
      found.push_back({folder + e.FileName, archive.SourceFile(), archive.SourceOffset() + e.Offset, e.Size, e.CRC, i,
                       archive.NotedCRC(e.Offset, end),
                       e.Size >= kZLBTrailerSize ? archive.NotedCRC(e.Offset, end - kZLBTrailerSize) : std::nullopt});
    }
  }
  return found;
}

bool IsAmong(const std::vector<NestedPlace>& places, int index) {
  return std::any_of(places.begin(), places.end(), [&](const NestedPlace& p) { return p.index == index; });
}

// own: the folders are the start-up's own (see TZLBArchive::OwnDestination).
void UnpackNestedAt(const NestedPlace& place, int depth, UnpackBudget& budget, Journal& journal, bool own) {
  if (depth > kMaxNesting) throw ArchiveError(place.name + ": archives nested too deeply");
  const std::string stem = NestedFolderName(place.name);
  const std::string parent = FolderOf(place.name);
  const std::string target = parent + stem;

  // The folder is made here or must already be a real folder: a link in
  // its place is never followed.
  UniqueFd parent_fd(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent_fd) throw DestinationPathError(parent, errno);
  if (mkdirat(parent_fd.get(), stem.c_str(), 0777) == 0) {
    journal.created.emplace_back(target, true);
  } else if (errno != EEXIST) {
    if (errno == ENOSPC || errno == EROFS || errno == EDQUOT) {
      throw ArchiveError(DescribeWriteFailure(parent, errno, 0));
    }
    throw DestinationPathError(target, errno);
  }
  UniqueFd target_fd(openat(parent_fd.get(), stem.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!target_fd) {
    int error = errno;
    struct stat st;
    if (fstatat(parent_fd.get(), stem.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) error = ELOOP;
    throw DestinationPathError(target, error);
  }

  TZLBArchive archive;
  archive.CheckCRC = true;
  archive.OwnDestination = own;
  std::vector<std::string> existed;
  archive.OnReplaceFile = [&](const std::string& file, bool& replace) {
    existed.push_back(NameOf(file));
    replace = true;
  };
  archive.OnFileExtracted = [&](const std::string& file) {
    if (std::find(existed.begin(), existed.end(), NameOf(file)) == existed.end()) {
      journal.created.emplace_back(file, false);
    }
  };
  OpenPlace(archive, place);
  budget.Spend(archive.UnpackedSize());
  const std::vector<NestedPlace> inner = StoredArchives(archive, target + "/");
  archive.ExtractArchive(target + "/", [&](int i) { return !IsAmong(inner, i); });
  archive.CloseArchive();
  for (const auto& p : inner) UnpackNestedAt(p, depth + 1, budget, journal, own);

  // The names are gathered first: unpacking changes the folder.
  std::vector<std::string> names;
  if (DIR* d = opendir(target.c_str())) {
    while (dirent* ent = readdir(d)) names.emplace_back(ent->d_name);
    closedir(d);
  }
  for (const auto& n : names) {
    if (!IsNestedName(n)) continue;
    // A file named like a member unpacked in place was there before.
    if (std::any_of(inner.begin(), inner.end(), [&](const NestedPlace& p) { return NameOf(p.name) == n; })) continue;
    struct stat st;
    if (fstatat(target_fd.get(), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
      UnpackNestedAt(FilePlace(target + "/" + n), depth + 1, budget, journal, own);
    }
  }
  if (place.file.empty() && unlink(place.name.c_str()) != 0) throw Error(OsError("Unable to delete " + place.name));
}

void UnpackNestedPlace(const NestedPlace& place, UnpackBudget& budget, bool own) {
  Journal journal;
  try {
    UnpackNestedAt(place, 0, budget, journal, own);
  } catch (...) {
    journal.Undo();
    throw;
  }
}

// Removes name (a folder) inside parent; see DeleteFolderTree.
void DeleteFolderAt(int parent, const std::string& name, const std::string& shown) {
  std::string entry;
  try {
    UniqueFd dir(openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir) throw Error(OsError(shown));
    // The owner may always empty the folder, whatever its mode was.
    fchmod(dir.get(), 0700);
    std::vector<std::string> names;
    int listing = dup(dir.get());
    if (DIR* d = listing >= 0 ? fdopendir(listing) : nullptr) {
      while (dirent* ent = readdir(d)) {
        std::string n = ent->d_name;
        if (n != "." && n != "..") names.push_back(n);
      }
      closedir(d);
    } else {
      if (listing >= 0) close(listing);
      throw Error(OsError(shown));
    }
    for (const auto& n : names) {
      entry = n;
      struct stat st;
      if (fstatat(dir.get(), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        DeleteFolderAt(dir.get(), n, shown + "/" + n);
      } else {
        unlinkat(dir.get(), n.c_str(), 0);  // what cannot go stays; the folder then fails
      }
    }
    entry.clear();
    dir.reset();
    if (unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0) throw Error(OsError(shown));
  } catch (const std::exception&) {
    throw Error("Aborted deleting Directory: " + shown + "file: " + entry);
  }
}

}  // namespace

void EncodePayloadFooter(std::uint64_t offset, std::uint64_t length,
                         std::uint8_t out[kPayloadFooterSize]) {
  std::memset(out, 0, kPayloadFooterSize);
  Put64(out, offset);
  Put64(out + 8, length);
  Put32(out + 16, kPayloadVersion);
  std::memcpy(out + 24, kMagic, sizeof kMagic);
  Put32(out + 20, FooterCRC(out));
}

bool FindPayload(int fd, PayloadLocation& where) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  auto size = static_cast<std::uint64_t>(st.st_size);
  if (size < kPayloadFooterSize) return false;
  std::uint8_t f[kPayloadFooterSize];
  if (PreadFull(fd, f, sizeof f, size - kPayloadFooterSize) != static_cast<ssize_t>(sizeof f)) return false;
  if (std::memcmp(f + 24, kMagic, sizeof kMagic) != 0) return false;
  if (GetN(f + 16, 4) != kPayloadVersion || GetN(f + 20, 4) != FooterCRC(f)) return false;
  std::uint64_t offset = GetN(f, 8);
  std::uint64_t length = GetN(f + 8, 8);
  std::uint64_t body = size - kPayloadFooterSize;
  if (offset > body || length != body - offset || length < kZLBTrailerSize) return false;
  where.Offset = offset;
  where.Length = length;
  return true;
}

bool HasPayload(const std::string& exe_file) {
  UniqueFd fd(open(exe_file.c_str(), O_RDONLY | O_CLOEXEC));
  return fd && HasPayload(fd.get());
}

bool HasPayload(int exe_fd) {
  PayloadLocation where;
  return FindPayload(exe_fd, where);
}

void SavePayload(const std::string& exe_file, const std::string& target_file) {
  UniqueFd in(open(exe_file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in) throw Error(OsError(exe_file));
  SavePayload(in.get(), exe_file, target_file);
}

void SavePayload(int exe_fd, const std::string& exe_file, const std::string& target_file) {
  PayloadLocation where;
  if (!FindPayload(exe_fd, where)) throw Error(exe_file + ": no payload found");
  UniqueFd out(open(target_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!out) throw Error(DescribeWriteFailure(FolderOf(target_file), errno, where.Length));
  if (!CopyRange(exe_fd, where.Offset, where.Length, out.get()) || close(out.release()) != 0) {
    int saved = errno;
    unlink(target_file.c_str());
    throw Error(DescribeWriteFailure(FolderOf(target_file), saved, where.Length));
  }
}

void AppendPayload(const std::string& runtime, const std::string& archive,
                   const std::string& output) {
  UniqueFd exe(open(runtime.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat exe_st;
  if (!exe || fstat(exe.get(), &exe_st) != 0 || !S_ISREG(exe_st.st_mode)) {
    throw Error(OsError("Unable to read the runtime " + runtime));
  }
  // A runtime that already carries a payload contributes only its program.
  PayloadLocation old;
  std::uint64_t program = static_cast<std::uint64_t>(exe_st.st_size);
  if (FindPayload(exe.get(), old)) program = old.Offset;

  UniqueFd data(open(archive.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat data_st;
  if (!data || fstat(data.get(), &data_st) != 0) throw Error(OsError(archive));

  AtomicFile out(output);
  auto length = static_cast<std::uint64_t>(data_st.st_size);
  std::uint8_t footer[kPayloadFooterSize];
  EncodePayloadFooter(program, length, footer);
  const bool ok = CopyRange(exe.get(), 0, program, out.Fd()) &&
                  CopyRange(data.get(), 0, length, out.Fd()) &&
                  WriteFull(out.Fd(), footer, sizeof footer);
  if (!ok) throw Error(OsError("Unable to write " + output));
  out.Commit(exe_st.st_mode & 07777);
}

std::string& TempFolder() {
  static std::string folder;
  return folder;
}

std::string& BaseFolder() {
  static std::string folder;
  return folder;
}

namespace {

// Numbered names are tried first (QXTemp1, QXTemp2, ...) as far as this;
// then names with a random number, which nobody can take in advance. So
// another user who fills a shared folder with QXTemp names cannot stop a
// program from starting.
constexpr unsigned kNumberedNames = 100;
constexpr int kRandomNames = 100;
constexpr char kTempPrefix[] = "QXTemp";
// Inside each folder: who made it. The owner holds an exclusive lock on
// it as long as it runs, so a later start knows a folder whose lock it
// can take as one a dead program left behind.
constexpr char kOwnerFile[] = ".QXTemp-owner";
constexpr char kOwnerFileNew[] = ".QXTemp-owner.new";

bool IsTempFolderName(const char* name) {
  const std::size_t prefix = sizeof kTempPrefix - 1;
  if (std::strncmp(name, kTempPrefix, prefix) != 0 || name[prefix] == 0) return false;
  for (const char* p = name + prefix; *p != 0; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  return true;
}

// The lock is written under a second name and renamed once it is held:
// a folder whose owner file is there always has a live lock or a dead
// owner, never one about to lock it.
UniqueFd ClaimTempFolder(const std::string& folder) {
  UniqueFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir) return {};
  UniqueFd owner(openat(dir.get(), kOwnerFileNew, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!owner || flock(owner.get(), LOCK_EX | LOCK_NB) != 0) return {};
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  const std::string text = "pid " + std::to_string(getpid()) + "\nuid " + std::to_string(geteuid()) +
                           "\nprogram " + (n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : "") + "\n";
  if (!WriteFull(owner.get(), text.data(), text.size()) ||
      renameat(dir.get(), kOwnerFileNew, dir.get(), kOwnerFile) != 0) {
    return {};
  }
  return owner;
}

// The owner lock of this process's folder: open (and so held) until the
// process ends, however it ends.
int g_owner_lock = -1;

}  // namespace

void RemoveAbandonedTempFolders(const std::string& base) {
  UniqueFd parent(open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent) return;
  std::vector<std::string> names;
  if (DIR* d = fdopendir(dup(parent.get()))) {
    while (dirent* ent = readdir(d)) {
      if (IsTempFolderName(ent->d_name)) names.emplace_back(ent->d_name);
    }
    closedir(d);
  }
  const uid_t me = geteuid();
  for (const std::string& name : names) {
    // Only a real folder of this user, made by a program of ours (it has
    // the owner file), whose owner no longer holds the lock. Another
    // user's, a link, an older version's folder without an owner file and
    // a folder being made right now are left alone.
    UniqueFd dir(openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!dir || fstat(dir.get(), &st) != 0 || st.st_uid != me) continue;
    UniqueFd owner(openat(dir.get(), kOwnerFile, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!owner || fstat(owner.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me) continue;
    if (flock(owner.get(), LOCK_EX | LOCK_NB) != 0) continue;  // its program runs
    try {
      DeleteFolderTree(base + "/" + name);
    } catch (const std::exception&) {
      // What cannot go now is tried again at the next start.
    }
  }
}

void CreateTempFolder() {
  const std::string base = TempDirectory();
  RemoveAbandonedTempFolders(base);
  auto try_name = [&](const std::string& path) {
    // mkdir never follows a link and fails for any existing name, so the
    // folder is always our own, new one.
    if (mkdir(path.c_str(), 0700) != 0) {
      if (errno == EEXIST) return false;
      throw Error(OsError("Unable to create " + path));
    }
    UniqueFd owner = ClaimTempFolder(path);
    if (!owner) {
      const std::string message = OsError("Unable to create " + path + "/" + kOwnerFile);
      try {
        DeleteFolderTree(path);
      } catch (const std::exception&) {
      }
      throw Error(message);
    }
    if (g_owner_lock >= 0) close(g_owner_lock);
    g_owner_lock = owner.release();
    TempFolder() = path;
    detail::PublishTempFolder(path);
    return true;
  };
  for (unsigned n = 1; n <= kNumberedNames; ++n) {
    if (try_name(base + "/" + kTempPrefix + std::to_string(n))) return;
  }
  for (int i = 0; i < kRandomNames; ++i) {
    std::uint64_t random = 0;
    if (getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) break;
    // Ten to nineteen digits: never one of the numbered names.
    if (try_name(base + "/" + kTempPrefix + std::to_string(1000000000ull + random % 9000000000000000000ull))) return;
  }
  throw Error("Unable to create a temporary folder in " + base + ": every name tried is taken");
}

void UnpackPayload(const std::string& data_file) {
  const std::string folder = FolderOf(data_file);
  UnpackBudget budget = UnpackBudget::For(data_file);
  TZLBArchive archive;
  archive.CheckCRC = true;
  // The folder is the start-up's own: removed whole if unpacking fails.
  archive.OwnDestination = true;
  archive.OpenArchive(data_file);
  budget.Spend(archive.UnpackedSize());
  // Nested archives stored in the payload are read where they lie; only
  // compressed ones are written out first.
  const std::vector<NestedPlace> in_place = StoredArchives(archive, folder);
  archive.ExtractArchive(folder, [&](int i) { return !IsAmong(in_place, i); });
  archive.CloseArchive();

  // Member names written on a case-insensitive system may differ in case.
  auto member = [&](const std::string& name) {
    for (const auto& p : in_place) {
      if (SameText(NameOf(p.name), name)) return p;
    }
    std::string found = FindEntryIgnoringCase(folder, name);
    return FilePlace(folder + (found.empty() ? name : found));
  };
  std::vector<std::string> done;
  auto flat = [&](const NestedPlace& place, const std::string& dest) {
    archive.CheckCRC = true;
    OpenPlace(archive, place);
    budget.Spend(archive.UnpackedSize());
    archive.ExtractArchive(dest);
    archive.CloseArchive();
    if (place.file.empty() && unlink(place.name.c_str()) != 0) throw Error(OsError("Unable to delete " + place.name));
    done.push_back(NameOf(place.name));
  };
  flat(member("gfx.x"), folder + "Graphics/");
  const NestedPlace snd = member("snd.x");
  if (!snd.file.empty() || IsRegularFile(snd.name)) flat(snd, folder + "Sounds/");

  // Additional.x and any other folder of the project, carried as
  // "<folder>.x", are rebuilt in place, so pages addressed relative to the
  // project still load.
  for (const auto& p : in_place) {
    if (std::find(done.begin(), done.end(), NameOf(p.name)) == done.end()) UnpackNestedPlace(p, budget, true);
  }
  UnpackFolderArchives(folder, {}, budget);
}

void UnpackFolderArchives(const std::string& folder, const std::vector<std::string>& keep, UnpackBudget& budget) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* ent = readdir(d)) names.emplace_back(ent->d_name);
    closedir(d);
  }
  for (const auto& n : names) {
    struct stat st;
    bool kept = false;
    for (const auto& k : keep) kept = kept || SameText(n, k);
    if (!kept && LowerExtension(n) == ".x" && lstat((folder + n).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      UnpackNested(folder + n, budget);
    }
  }
}

UnpackBudget::UnpackBudget(const std::string& archive, std::uint64_t archive_size)
    : archive_(archive),
      limit_(std::max<std::uint64_t>(kMinUnpackLimit, archive_size * kUnpackRatio)) {}

UnpackBudget UnpackBudget::For(const std::string& archive_file) {
  struct stat st;
  if (stat(archive_file.c_str(), &st) != 0) st.st_size = 0;
  return UnpackBudget(archive_file, static_cast<std::uint64_t>(st.st_size));
}

void UnpackBudget::Spend(std::uint64_t bytes) {
  spent_ += bytes;
  if (spent_ > limit_) {
    throw ArchiveError(archive_ + ": unpacking stopped, the archives nested in it would write more than " +
                       DescribeSize(limit_) + ", far more than an archive of its size can hold");
  }
}

void UnpackNested(const std::string& archive_file) {
  UnpackBudget budget = UnpackBudget::For(archive_file);
  UnpackNested(archive_file, budget);
}

void ExtractArchiveNested(TZLBArchive& archive, const std::string& dest_folder, UnpackBudget& budget) {
  budget.Spend(archive.UnpackedSize());
  std::vector<std::string> nested;
  for (int i = 0; i < archive.FileCount(); ++i) {
    TZLBFileEntry e;
    archive.GetFileEntry(i, e);
    if (e.FileName.size() > 2 && LowerExtension(e.FileName) == ".x") {
      nested.push_back(archive.MemberTarget(i, dest_folder));
    }
  }
  // A file that the handler kept is not ours to unpack and delete.
  std::vector<std::string> kept;
  auto asked = archive.OnReplaceFile;
  archive.OnReplaceFile = [&](const std::string& target, bool& replace) {
    replace = !asked;
    if (asked) asked(target, replace);
    if (!replace) kept.push_back(target);
  };
  try {
    archive.ExtractArchive(dest_folder);
  } catch (...) {
    archive.OnReplaceFile = asked;
    throw;
  }
  archive.OnReplaceFile = asked;
  for (const auto& file : nested) {
    struct stat st;
    if (std::find(kept.begin(), kept.end(), file) != kept.end()) continue;
    if (lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) UnpackNested(file, budget);
  }
}

void UnpackNested(const std::string& archive_file, UnpackBudget& budget) {
  UnpackNestedPlace(FilePlace(archive_file), budget, false);
}

void DeleteFolderTree(const std::string& folder_in) {
  std::string folder = folder_in;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    // A link in the folder's place is removed, not followed.
    if (unlink(folder.c_str()) != 0) throw Error("Aborted deleting Directory: " + folder + "file: ");
    return;
  }
  DeleteFolderAt(AT_FDCWD, folder, folder);
}

}  // namespace ambrelet
