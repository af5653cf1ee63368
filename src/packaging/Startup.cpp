#include "packaging/Startup.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "base/FileUtil.h"
#include "packaging/Payload.h"
#include "packaging/PayloadSignals.h"

namespace ambrelet {
namespace detail {
namespace {

char g_path[PATH_MAX];
volatile sig_atomic_t g_published = 0;

struct Dirent64 {
  unsigned long long d_ino;
  long long d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

// Only system calls: no allocation, no locks, no stdio.
void RemoveAt(int parent, const char* name, int depth) {
  if (depth > 64) return;
  int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    unlinkat(parent, name, 0);
    return;
  }
  fchmod(fd, 0700);
  alignas(8) char buf[1024];
  // Entries removed while the listing runs may hide others; a few passes
  // see everything.
  for (int pass = 0; pass < 8; ++pass) {
    bool any = false;
    lseek(fd, 0, SEEK_SET);
    for (;;) {
      long n = syscall(SYS_getdents64, fd, buf, sizeof buf);
      if (n <= 0) break;
      for (long off = 0; off < n;) {
        auto* d = reinterpret_cast<Dirent64*>(buf + off);
        off += d->d_reclen;
        const char* entry = d->d_name;
        if (entry[0] == '.' && (entry[1] == 0 || (entry[1] == '.' && entry[2] == 0))) continue;
        any = true;
        if (d->d_type == DT_DIR) {
          RemoveAt(fd, entry, depth + 1);
        } else if (unlinkat(fd, entry, 0) != 0 && d->d_type == DT_UNKNOWN) {
          RemoveAt(fd, entry, depth + 1);
        }
      }
    }
    if (!any) break;
  }
  close(fd);
  unlinkat(parent, name, AT_REMOVEDIR);
}

}  // namespace

void PublishTempFolder(const std::string& path) {
  g_published = 0;
  if (path.size() >= sizeof g_path) return;
  std::memcpy(g_path, path.c_str(), path.size() + 1);
  g_published = 1;
}

void ForgetTempFolder() { g_published = 0; }

void RemovePublishedTempFolder() {
  if (g_published) RemoveAt(AT_FDCWD, g_path, 0);
  g_published = 0;
}

}  // namespace detail

namespace {

std::function<void()>& SharedObjectsRelease() {
  static std::function<void()> release;
  return release;
}

void RemoveTempFolder(bool report) {
  const std::string folder = TempFolder();
  if (!folder.empty() && IsFolder(folder)) {
    try {
      DeleteFolderTree(folder);
    } catch (const std::exception& e) {
      if (report) std::fprintf(stderr, "%s\n", e.what());
    }
  }
  detail::ForgetTempFolder();
  TempFolder().clear();
}

std::atomic<void (*)()> g_before_signal_cleanup{nullptr};

void OnTerminatingSignal(int sig) {
  int saved = errno;
  if (auto stop = g_before_signal_cleanup.load()) stop();
  detail::RemovePublishedTempFolder();
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  errno = saved;
}

void AtExit() {
  // Static objects may already be gone here; only the folder is removed.
  if (!TempFolder().empty()) RemoveTempFolder(false);
}

}  // namespace

std::string DetermineBaseFolder(const std::string& exe_path, const std::string& exe_file) {
  std::string exe = exe_path;
  if (!exe.empty() && exe[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) exe = std::string(cwd) + "/" + exe;
  }
  // The file is opened once and read through that one descriptor: a
  // bundle replaced or deleted meanwhile is still read whole, never mixed
  // with what now lies at its name.
  UniqueFd fd(open((exe_file.empty() ? exe : exe_file).c_str(), O_RDONLY | O_CLOEXEC));
  if (fd && HasPayload(fd.get())) {
    try {
      CreateTempFolder();
      SavePayload(fd.get(), exe, TempFolder() + "/Data.Wex");
      UnpackPayload(TempFolder() + "/Data.Wex");
    } catch (...) {
      RemoveTempFolder(true);
      BaseFolder().clear();
      throw;
    }
    BaseFolder() = TempFolder() + "/";
  } else {
    BaseFolder() = FolderOf(exe);
  }
  return BaseFolder();
}

void SetSharedObjectsRelease(std::function<void()> release) {
  SharedObjectsRelease() = std::move(release);
}

void ExitCleanup() {
  if (auto& release = SharedObjectsRelease()) {
    try {
      release();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
    }
    release = nullptr;
  }
  RemoveTempFolder(true);
  BaseFolder().clear();
}

namespace {
constexpr const char* kEngineSignalSetting = "JSC_SIGNAL_FOR_GC";
bool g_engine_signal_set = false;
}  // namespace

void InstallCleanupHandlers() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  // The web engine stops its threads for garbage collection with SIGUSR1
  // unless told otherwise, and its handler takes every SIGUSR1 for one of
  // its own: one sent from outside ended the program with a segmentation
  // fault. It gets SIGPWR instead (sent by nobody but container managers
  // to their first process), so SIGUSR1 and SIGUSR2 end the program as
  // they would any other, after the clean-up. An author's own choice
  // stays. The engine reads this when it starts, after this point.
  if (getenv(kEngineSignalSetting) == nullptr) {
    setenv(kEngineSignalSetting, std::to_string(SIGPWR).c_str(), 1);
    g_engine_signal_set = true;
  }
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnTerminatingSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : kCleanupSignals) sigaddset(&sa.sa_mask, sig);
  for (int sig : kCleanupSignals) sigaction(sig, &sa, nullptr);
  std::atexit(AtExit);
}

void ForgetEngineSignalSetting() {
  if (std::exchange(g_engine_signal_set, false)) unsetenv(kEngineSignalSetting);
}

void SetBeforeSignalCleanup(void (*stop)()) { g_before_signal_cleanup = stop; }

std::string OwnExecutablePath(const char* argv0) {
  char buf[PATH_MAX];
  ssize_t n = readlink(kOwnExecutable, buf, sizeof buf - 1);
  if (n > 0) {
    std::string path(buf, static_cast<std::size_t>(n));
    // The name of a program deleted while it runs.
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.ends_with(kDeleted) && access(path.c_str(), F_OK) != 0) path.resize(path.size() - kDeleted.size());
    return path;
  }
  return argv0 ? argv0 : "";
}

}  // namespace ambrelet
