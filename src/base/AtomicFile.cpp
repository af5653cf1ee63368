/*
 * AtomicFile creates a mkstemp temporary file beside the destination, takes writes into it, and on
 * Commit renames it over the destination; the destructor removes the temporary file unless Commit
 * succeeded. AtomicFileBatch holds one open temporary file at a time plus a list of closed ones,
 * which Commit renames in the order they were opened, reporting each placed path to a callback.
 * Every failure throws FileWriteError carrying the errno. WriteFileAtomically is the one-call
 * form: construct, Write, Commit.
 */
#include "base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/Errors.h"

namespace ambrelet {

// mkstemp replaces the trailing XXXXXX inside temp_'s own buffer, so afterwards temp_ holds the
// real temporary name.
AtomicFile::AtomicFile(std::string path) : path_(std::move(path)), temp_(path_ + ".tmp-XXXXXX") {
  fd_ = ::mkstemp(temp_.data());
  if (fd_ < 0) {
    // errno is copied before the message is built, so building the message cannot change it.
    const int err = errno;
    throw FileWriteError("cannot create a temporary file beside \"" + path_ + "\": " + std::strerror(err), err);
  }
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temp_.c_str());
}

void AtomicFile::Fail(const char* what) {
  const int err = errno;
  if (fd_ >= 0) ::close(fd_);
  // fd_ is set to -1 so the destructor does not close the descriptor a second time.
  fd_ = -1;
  ::unlink(temp_.c_str());
  throw FileWriteError(std::string("cannot ") + what + " \"" + path_ + "\": " + std::strerror(err), err);
}

// write may take fewer bytes than asked. For 10000 bytes, a first call returning 4096 leaves the
// next call starting at offset 4096. EINTR is retried.
void AtomicFile::Write(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("write");
    }
    done += static_cast<std::size_t>(n);
  }
}

void AtomicFile::Commit(mode_t mode) {
  if (::fchmod(fd_, mode) != 0) Fail("set the permissions of");
  // Permissions and fsync come before the rename, so the destination name never shows a file whose
  // contents or mode are not final.
  if (::fsync(fd_) != 0) Fail("write");
  const int fd = fd_;
  // fd_ is cleared before close, so a failing close is not closed again by Fail or the destructor.
  fd_ = -1;
  if (::close(fd) != 0) Fail("write");
  if (::rename(temp_.c_str(), path_.c_str()) != 0) Fail("replace");
  committed_ = true;
}

AtomicFileBatch::AtomicFileBatch() = default;

AtomicFileBatch::~AtomicFileBatch() {
  Abandon();
  for (const auto& p : closed_) ::unlink(p.temp.c_str());
}

int AtomicFileBatch::Open(const std::string& path) {
  // Any file still open is dropped first, so at most one temporary file is ever open.
  Abandon();
  std::string temp = path + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    const int err = errno;
    throw FileWriteError("cannot create a temporary file beside \"" + path + "\": " + std::strerror(err), err);
  }
  open_ = Pending{path, std::move(temp)};
  open_fd_ = fd;
  return fd;
}

void AtomicFileBatch::Close(mode_t mode) {
  const auto fail = [&](const char* what) {
    const int err = errno;
    // path is copied because Abandon empties open_.
    const std::string path = open_.path;
    Abandon();
    throw FileWriteError(std::string("cannot ") + what + " \"" + path + "\": " + std::strerror(err), err);
  };
  if (::fchmod(open_fd_, mode) != 0) fail("set the permissions of");
  const int fd = open_fd_;
  open_fd_ = -1;
  // open_fd_ is already -1 here, so Abandon would do nothing. The temporary file is removed
  // directly instead.
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(open_.temp.c_str());
    throw FileWriteError("cannot write \"" + open_.path + "\": " + std::strerror(err), err);
  }
  closed_.push_back(std::move(open_));
  open_ = {};
}

void AtomicFileBatch::Abandon() {
  if (open_fd_ < 0) return;
  ::close(open_fd_);
  open_fd_ = -1;
  ::unlink(open_.temp.c_str());
  open_ = {};
}

void AtomicFileBatch::Commit(const std::function<void(const std::string& path)>& placed) {
  Abandon();
  if (closed_.empty()) return;
  // closed_ is emptied before renaming, so the destructor never unlinks a file this call has
  // placed or removed.
  std::vector<Pending> files = std::move(closed_);
  closed_.clear();
  std::size_t done = 0;
  try {
    for (; done < files.size(); ++done) {
      if (::rename(files[done].temp.c_str(), files[done].path.c_str()) != 0) {
        const int err = errno;
        throw FileWriteError("cannot replace \"" + files[done].path + "\": " + std::strerror(err), err);
      }
    }
  } catch (...) {
    // Example: with three files and the second rename failing, done is 1. The temporary files of
    // the second and third are removed, and the first is reported through placed before the error
    // is rethrown.
    for (std::size_t i = done; i < files.size(); ++i) ::unlink(files[i].temp.c_str());
    // What was renamed is in place and stays known.
    for (std::size_t i = 0; i < done; ++i) placed(files[i].path);
    throw;
  }
  for (const auto& f : files) placed(f.path);
}

void WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode) {
  AtomicFile file(path);
  file.Write(bytes);
  file.Commit(mode);
}

}  // namespace ambrelet
