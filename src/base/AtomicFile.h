#pragma once
// Writing a file whole or not at all: the bytes go to a temporary file
// beside it, which is synced and then renamed over it in one step. A
// reader sees the old file or the new one, never a part; a failure leaves
// the old file as it was and no temporary file behind. A streamed write
// (an archive, a copy) writes to Fd() itself and then commits. Failures
// throw FileWriteError.

#include <sys/types.h>

#include <string>
#include <string_view>

#include "base/Errors.h"

namespace ambrelet {

// A file that could not be written; Code() is the errno that stopped it,
// for callers that tell the failure in their own words.
class FileWriteError : public Error {
 public:
  FileWriteError(const std::string& message, int code) : Error(message), code_(code) {}
  int Code() const { return code_; }

 private:
  int code_;
};

class AtomicFile {
 public:
  // Creates the temporary file; throws Error naming path when it cannot.
  explicit AtomicFile(std::string path);
  // Removes the temporary file unless Commit succeeded.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // The temporary file, open for writing.
  int Fd() const { return fd_; }
  // Writes all of bytes; throws Error naming the file on failure.
  void Write(std::string_view bytes);
  // Gives the file its permissions, syncs it and renames it over the
  // destination; throws Error naming the file on failure.
  void Commit(mode_t mode);

 private:
  [[noreturn]] void Fail(const char* what);

  std::string path_;
  std::string temp_;
  int fd_ = -1;
  bool committed_ = false;
};

// The whole of bytes as the file at path (see AtomicFile); throws Error.
void WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode = 0644);

}  // namespace ambrelet
