/*
 * POSIX helpers used across the core. They cover loops that read or write a whole buffer across
 * short and interrupted calls, the temporary folder, and folder creation with and without
 * following links. They also cover path splitting, case-insensitive entry lookup, size and error
 * texts, and stat-based tests. Failures come back as return values and errno, not exceptions.
 */
#include "base/FileUtil.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Text.h"

namespace ambrelet {

namespace {

// Reads until n bytes, the end of the file or an error; read_at(p, count,
// done) is one system call.
template <class ReadAt>
ssize_t ReadLoop(void* buf, std::size_t n, ReadAt read_at) {
  auto p = static_cast<char*>(buf);
  std::size_t done = 0;
  while (done < n) {
    ssize_t got = read_at(p + done, n - done, done);
    // EINTR repeats the same call; any other error drops the count already read and answers -1.
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // End of file answers the shorter count, so callers compare the result with n.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

ssize_t PreadFull(int fd, void* buf, std::size_t n, std::uint64_t offset) {
  return ReadLoop(buf, n, [&](char* p, std::size_t count, std::size_t done) {
    // pread leaves the descriptor's position alone; each retry reads at offset plus what is
    // already in.
    return ::pread(fd, p, count, static_cast<off_t>(offset + done));
  });
}

ssize_t ReadFull(int fd, void* buf, std::size_t n) {
  return ReadLoop(buf, n, [&](char* p, std::size_t count, std::size_t) { return ::read(fd, p, count); });
}

bool WriteFull(int fd, const void* buf, std::size_t n) {
  auto p = static_cast<const char*>(buf);
  while (n > 0) {
    // write may take fewer bytes than asked; the rest goes on the next turn.
    ssize_t put = ::write(fd, p, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

std::string TempDirectory() {
  const char* env = std::getenv("TMPDIR");
  std::string dir = env && *env ? env : "/tmp";
  // A relative TMPDIR is taken from the folder the program started in:
  // what is made there is later addressed from anywhere (pages, files).
  if (dir[0] != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) != nullptr) {
      std::string absolute = cwd;
      // With TMPDIR "./cache" and working folder "/home/u", dir becomes "/home/u/cache"; "." gives
      // the working folder itself; when getcwd fails the relative text is kept.
      if (dir != ".") absolute += (absolute.back() == '/' ? "" : "/") + (dir.rfind("./", 0) == 0 ? dir.substr(2) : dir);
      dir = absolute;
    }
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

bool ForceFolders(const std::string& folder, mode_t mode) {
  if (folder.empty()) return false;
  std::string path;
  std::size_t i = 0;
  int failed = 0;
  // Each prefix up to a '/' is made in turn, the whole folder last: "/a/b" tries "/a" then "/a/b",
  // the empty prefix before the leading '/' being skipped.
  while (i <= folder.size()) {
    std::size_t slash = folder.find('/', i);
    if (slash == std::string::npos) slash = folder.size();
    path = folder.substr(0, slash);
    // The first folder that could not be made says why; the ones below it
    // then only report that their parent is missing.
    if (!path.empty() && ::mkdir(path.c_str(), mode) != 0 && errno != EEXIST && failed == 0) failed = errno;
    i = slash + 1;
  }
  // Success is judged by what exists at the end, not by mkdir, so a folder another process made
  // meanwhile still counts.
  if (IsFolder(folder)) return true;
  if (failed != 0) errno = failed;  // why it could not be made
  return false;
}

UniqueFd OpenFolderNoFollow(const std::string& dest, const std::vector<std::string>& parts) {
  if (!ForceFolders(dest)) return UniqueFd();
  UniqueFd dir(::open(dest.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (const auto& part : parts) {
    if (!dir) break;
    // mkdirat comes before openat, EEXIST being normal for a part already there; O_NOFOLLOW makes
    // the open fail when the part is a symbolic link.
    int made = ::mkdirat(dir.get(), part.c_str(), 0777) == 0 ? 0 : errno;
    dir = UniqueFd(::openat(dir.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // The caller learns why the folder could not be made, not that it is absent.
    if (!dir && made != 0 && made != EEXIST) errno = made;
  }
  return dir;
}

std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FindEntryIgnoringCase(const std::string& folder, const std::string& name) {
  struct stat st;
  // lstat lets an exact entry, even a dangling link, win before any scan; the scan answers the
  // first match in the order readdir gives.
  if (lstat((folder + "/" + name).c_str(), &st) == 0) return name;
  DIR* d = opendir(folder.c_str());
  if (!d) return "";
  std::string found;
  while (dirent* ent = readdir(d)) {
    if (SameText(ent->d_name, name)) {
      found = ent->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

std::string DescribeSize(std::uint64_t bytes) {
  constexpr std::uint64_t kKiB = 1024;
  char buf[64];
  // The switch happens at ten units: 10239 shows as "10239 bytes", 10240 as "10.0 KiB".
  if (bytes < 10 * kKiB) {
    std::snprintf(buf, sizeof buf, "%llu bytes", static_cast<unsigned long long>(bytes));
  } else if (bytes < 10 * kKiB * kKiB) {
    std::snprintf(buf, sizeof buf, "%.1f KiB", static_cast<double>(bytes) / kKiB);
  } else {
    std::snprintf(buf, sizeof buf, "%.1f MiB", static_cast<double>(bytes) / (kKiB * kKiB));
  }
  return buf;
}

std::string DescribeWriteFailure(const std::string& folder, int error, std::uint64_t needed) {
  // Trailing slashes are dropped for display, but a lone "/" stays.
  std::string shown = folder;
  while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  return "Unable to write to " + shown + ": " + std::strerror(error) + " (" + DescribeSize(needed) + " needed)";
}

bool PathExists(const std::string& path, bool follow_links) {
  struct stat st;
  return (follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) == 0;
}

bool IsExecutableFile(const std::string& path) {
  return IsRegularFile(path) && ::access(path.c_str(), X_OK) == 0;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace ambrelet
