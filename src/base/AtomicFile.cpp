#include "base/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/Errors.h"

namespace ambrelet {

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)), temp_(path_ + ".tmp-XXXXXX") {
  fd_ = ::mkstemp(temp_.data());
  if (fd_ < 0) {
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
  fd_ = -1;
  ::unlink(temp_.c_str());
  throw FileWriteError(std::string("cannot ") + what + " \"" + path_ + "\": " + std::strerror(err), err);
}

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
  if (::fsync(fd_) != 0) Fail("write");
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail("write");
  if (::rename(temp_.c_str(), path_.c_str()) != 0) Fail("replace");
  committed_ = true;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode) {
  AtomicFile file(path);
  file.Write(bytes);
  file.Commit(mode);
}

}  // namespace ambrelet
