#pragma once
// Writing a file whole or not at all: the bytes go to a temporary file
// beside it, which is synced and then renamed over it in one step. A
// reader sees the old file or the new one, never a part; a failure leaves
// the old file as it was and no temporary file behind. A streamed write
// (an archive, a copy) writes to Fd() itself and then commits. Failures
// throw FileWriteError.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// Many files written whole or not at all, placed together. Each file is
// written to a temporary file beside it; Commit renames each over its
// name in the order they were opened. A reader never sees part of a file
// at its name; a process that ends before Commit leaves at most temporary
// files "<name>.tmp-XXXXXX" and files already placed. Nothing is synced:
// the system writes the files back in its own time, as a plain copy does
// (a sync per file made installing several times slower than copying).
class AtomicFileBatch {
 public:
  AtomicFileBatch();
  // Removes the temporary files not yet placed.
  ~AtomicFileBatch();
  AtomicFileBatch(const AtomicFileBatch&) = delete;
  AtomicFileBatch& operator=(const AtomicFileBatch&) = delete;

  // Starts the file at path: answers its temporary file, open for writing
  // until Close or Abandon. Throws FileWriteError naming path.
  int Open(const std::string& path);
  // Ends the file last opened with its permissions. Throws
  // FileWriteError naming it (its temporary file is gone then).
  void Close(mode_t mode);
  // Drops the file last opened (a copy that failed).
  void Abandon();
  // Places every closed file, in the order they were opened, calling
  // placed(path) for each once it is at its name.
  // Throws FileWriteError naming the file at fault; the files placed
  // before it stay.
  void Commit(const std::function<void(const std::string& path)>& placed);

 private:
  struct Pending {
    std::string path;
    std::string temp;
  };
  std::vector<Pending> closed_;
  Pending open_;
  int open_fd_ = -1;
};

// The whole of bytes as the file at path (see AtomicFile); throws Error.
void WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode = 0644);

}  // namespace ambrelet
