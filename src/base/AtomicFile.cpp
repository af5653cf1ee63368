#include "base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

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

struct AtomicFileBatch::Syncer {
  static constexpr int kThreads = 4;
  std::mutex lock;
  std::condition_variable changed;
  std::deque<Pending> waiting;
  std::size_t busy = 0;
  bool ending = false;
  std::optional<std::pair<std::string, int>> failure;  // shown path, errno
  std::vector<std::thread> threads;

  Syncer() {
    for (int i = 0; i < kThreads; ++i) threads.emplace_back([this] { Run(); });
  }
  ~Syncer() {
    {
      std::lock_guard<std::mutex> hold(lock);
      ending = true;
      // Files given up need no sync.
      waiting.clear();
    }
    changed.notify_all();
    for (auto& t : threads) t.join();
  }
  void Add(Pending file) {
    {
      std::lock_guard<std::mutex> hold(lock);
      waiting.push_back(std::move(file));
    }
    changed.notify_one();
  }
  void Run() {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      changed.wait(hold, [&] { return ending || !waiting.empty(); });
      if (waiting.empty()) return;
      Pending file = std::move(waiting.front());
      waiting.pop_front();
      ++busy;
      hold.unlock();
      const int fd = ::open(file.temp.c_str(), O_RDONLY | O_CLOEXEC);
      const bool ok = fd >= 0 && ::fsync(fd) == 0;
      const int err = errno;
      if (fd >= 0) ::close(fd);
      hold.lock();
      --busy;
      if (!ok && !failure) failure = std::pair{file.path, err};
      changed.notify_all();
    }
  }
  // Waits until nothing is left to sync.
  void Drain() {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return waiting.empty() && busy == 0; });
  }
};

AtomicFileBatch::AtomicFileBatch(Flush flush) : flush_(flush) {}

AtomicFileBatch::~AtomicFileBatch() {
  syncer_.reset();
  Abandon();
  for (const auto& p : closed_) ::unlink(p.temp.c_str());
}

int AtomicFileBatch::Open(const std::string& path) {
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
    const std::string path = open_.path;
    Abandon();
    throw FileWriteError(std::string("cannot ") + what + " \"" + path + "\": " + std::strerror(err), err);
  };
  if (::fchmod(open_fd_, mode) != 0) fail("set the permissions of");
  const int fd = open_fd_;
  open_fd_ = -1;
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(open_.temp.c_str());
    throw FileWriteError("cannot write \"" + open_.path + "\": " + std::strerror(err), err);
  }
  // Synced while the next file is written.
  if (flush_ == Flush::ToDisk) {
    if (!syncer_) syncer_ = std::make_unique<Syncer>();
    syncer_->Add(open_);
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

namespace {

// fsync of every folder, several at once: each ends in a flush of the
// disk's cache, and flushes asked for together are served together.
// Throws FileWriteError naming a folder that failed.
void SyncFolders(const std::vector<std::string>& paths) {
  const int flags = O_RDONLY | O_DIRECTORY;
  std::atomic<std::size_t> next{0};
  std::mutex failure_lock;
  std::optional<std::pair<std::size_t, int>> failure;
  const auto work = [&] {
    for (std::size_t i = next++; i < paths.size(); i = next++) {
      const int fd = ::open(paths[i].c_str(), flags | O_CLOEXEC);
      const bool ok = fd >= 0 && ::fsync(fd) == 0;
      const int err = errno;
      if (fd >= 0) ::close(fd);
      if (ok) continue;
      std::lock_guard<std::mutex> hold(failure_lock);
      if (!failure) failure = std::pair{i, err};
    }
  };
  std::vector<std::thread> helpers;
  for (std::size_t i = 1; i < std::min<std::size_t>(paths.size(), 8); ++i) helpers.emplace_back(work);
  work();
  for (auto& t : helpers) t.join();
  if (failure) {
    throw FileWriteError("cannot write \"" + paths[failure->first] + "\": " + std::strerror(failure->second),
                         failure->second);
  }
}

std::string FolderPart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void AtomicFileBatch::AwaitSynced() {
  if (!syncer_) return;
  syncer_->Drain();
  const auto failure = syncer_->failure;
  syncer_.reset();
  if (failure) {
    throw FileWriteError("cannot write \"" + failure->first + "\": " + std::strerror(failure->second),
                         failure->second);
  }
}

void AtomicFileBatch::SyncNames(const std::vector<Pending>& files, std::size_t count) {
  std::vector<std::string> folders;
  for (std::size_t i = 0; i < count; ++i) {
    std::string folder = FolderPart(files[i].path);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(std::move(folder));
  }
  SyncFolders(folders);
}

void AtomicFileBatch::Commit(const std::function<void(const std::string& path)>& placed) {
  Abandon();
  if (closed_.empty()) return;
  std::vector<Pending> files = std::move(closed_);
  closed_.clear();
  std::size_t done = 0;
  try {
    // Contents first: a name must never lead to a file not wholly written.
    AwaitSynced();
    for (; done < files.size(); ++done) {
      if (::rename(files[done].temp.c_str(), files[done].path.c_str()) != 0) {
        const int err = errno;
        throw FileWriteError("cannot replace \"" + files[done].path + "\": " + std::strerror(err), err);
      }
    }
    if (flush_ == Flush::ToDisk) SyncNames(files, done);
  } catch (...) {
    for (std::size_t i = done; i < files.size(); ++i) ::unlink(files[i].temp.c_str());
    // What was renamed is in place and stays known.
    if (done > 0 && flush_ == Flush::ToDisk) {
      try {
        SyncNames(files, done);
      } catch (const FileWriteError&) {
      }
    }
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
