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

// Many files written whole or not at all, synced beside the writing: a
// sync right after each file would make the writer wait for the disk
// once per file. Each file is written to a temporary file beside it; once
// closed it is synced by one of a few threads while the next is written
// (syncs asked for together share the disk's flushes). Commit waits for
// those syncs, only then renames each file over its name, and syncs the
// folders so that the new names are on disk as well. A reader never sees
// part of a file at its name; a crash before Commit ends leaves at most
// temporary files "<name>.tmp-XXXXXX" and files already placed.
// With Flush::Later nothing is synced: the files still reach their names
// whole or not at all for every reader, but the system writes them to
// disk in its own time, as a plain copy does.
class AtomicFileBatch {
 public:
  enum class Flush { ToDisk, Later };
  explicit AtomicFileBatch(Flush flush = Flush::ToDisk);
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
  // Syncs and places every closed file, in the order they were opened,
  // calling placed(path) for each once it is at its name and on disk.
  // Throws FileWriteError naming the file at fault; the files placed
  // before it stay.
  void Commit(const std::function<void(const std::string& path)>& placed);

 private:
  struct Pending {
    std::string path;
    std::string temp;
  };
  // The syncing threads: each takes the next closed file and syncs it.
  struct Syncer;
  // Waits until every closed file is synced; throws FileWriteError
  // naming the first that failed.
  void AwaitSynced();
  // The folders of the first count files, whose entries changed.
  static void SyncNames(const std::vector<Pending>& files, std::size_t count);

  std::vector<Pending> closed_;
  Pending open_;
  int open_fd_ = -1;
  std::unique_ptr<Syncer> syncer_;
  Flush flush_;
};

// The whole of bytes as the file at path (see AtomicFile); throws Error.
void WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode = 0644);

}  // namespace ambrelet
