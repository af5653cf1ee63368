#pragma once
// Small POSIX file helpers: descriptors, whole reads and writes, folders.

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ambrelet {

// Owns a file descriptor; closed when it goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = o.release();
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    int f = fd_;
    fd_ = -1;
    return f;
  }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Reads until n bytes, end of file or an error; answers the count or -1.
ssize_t PreadFull(int fd, void* buf, std::size_t n, std::uint64_t offset);
ssize_t ReadFull(int fd, void* buf, std::size_t n);
bool WriteFull(int fd, const void* buf, std::size_t n);

// $TMPDIR when set and not empty, else /tmp; without a trailing '/'.
// Always absolute: a relative $TMPDIR is taken from the working folder.
std::string TempDirectory();

// Creates dest and its missing parents (dest is the caller's choice, so
// links in it are followed), then each of parts below it without following
// any link. Answers the descriptor of the last folder, or an empty one.
UniqueFd OpenFolderNoFollow(const std::string& dest, const std::vector<std::string>& parts);

// Creates a folder with its missing parents (mkdir -p), new ones with mode;
// true when it exists as a folder.
bool ForceFolders(const std::string& folder, mode_t mode = 0777);

// The folder part of a path with its trailing '/' ("./" for a bare name).
std::string FolderOf(const std::string& path);
// The last component of a path.
std::string NameOf(const std::string& path);

// Finds name in folder, exactly or else ignoring case; empty when absent.
std::string FindEntryIgnoringCase(const std::string& folder, const std::string& name);

// "512 bytes", "12.5 KiB", "3.2 MiB".
std::string DescribeSize(std::uint64_t bytes);
// "Unable to write to <folder>: <reason> (<needed> needed)": a write that
// failed for lack of space or permission, told apart from bad data.
std::string DescribeWriteFailure(const std::string& folder, int error, std::uint64_t needed);

// Something is at path; a link counts as itself unless follow_links.
bool PathExists(const std::string& path, bool follow_links = true);
// These follow links.
bool IsRegularFile(const std::string& path);
bool IsFolder(const std::string& path);
// A regular file the process may run.
bool IsExecutableFile(const std::string& path);

}  // namespace ambrelet
