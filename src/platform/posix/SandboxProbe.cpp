/*
 * Runs bwrap once, in the background, to learn whether the engine's sandbox namespaces can be
 * created. Start checks that both helpers exist and spawns bwrap with its stderr on a pipe. Wait
 * collects that text and the exit status. problem_ and done_ hold the answer, so later calls of
 * Wait return it without running anything. Wait calls Start itself if Start was never called.
 */
#include "platform/posix/SandboxProbe.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace ambrelet {

void SandboxProbe::Start() {
  // A probe that is running or already answered is not started again.
  if (pid_ > 0 || done_) return;
  // Both helpers are fixed paths in the engine; a missing one aborts it.
  for (const char* helper : {kBwrap, kDBusProxy}) {
    if (::access(helper, X_OK) != 0) {
      problem_ = std::string(helper) + " is missing";
      done_ = true;
      return;
    }
  }
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    problem_ = std::string("cannot run bwrap: ") + std::strerror(errno);
    done_ = true;
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // dup2 clears close-on-exec on fd 2, so bwrap keeps its stderr while its copy of the read end is
  // closed.
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  // The namespaces of the engine's web process: user (where one is
  // needed), mount, process ids, network, host name, IPC.
  const char* argv[] = {kBwrap, "--ro-bind", "/", "/", "--unshare-all", "--die-with-parent", "true", nullptr};
  pid_t pid = -1;
  int error = posix_spawn(&pid, kBwrap, &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (error != 0) {
    ::close(pipe_fds[0]);
    problem_ = std::string("cannot run bwrap: ") + std::strerror(error);
    done_ = true;
    return;
  }
  pid_ = pid;
  errors_ = pipe_fds[0];
}

std::string SandboxProbe::Wait() {
  // problem_ is empty until done_ is set, so an answer given once is returned again unchanged.
  if (done_) return problem_;
  if (pid_ <= 0) Start();
  if (done_) return problem_;
  std::string said;
  char buffer[512];
  for (;;) {
    ssize_t n = ::read(errors_, buffer, sizeof buffer);
    if (n > 0) {
      // Stops storing after 4096 bytes but keeps reading to the end, so bwrap never blocks on a
      // full pipe; at most 4095 + 512 bytes are kept.
      if (said.size() < 4096) said.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  ::close(errors_);
  errors_ = -1;
  int status = 0;
  pid_t got;
  do {
    got = ::waitpid(pid_, &status, 0);
  } while (got < 0 && errno == EINTR);
  pid_ = -1;
  done_ = true;
  // Every path that sets problem_ also sets done_, so problem_ is still empty here and means "the
  // sandbox can start".
  if (got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return problem_;
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
  // Only bwrap's first line is reported: "bwrap: No permissions to create new namespace\n" becomes
  // that line without the newline.
  if (auto line = said.find('\n'); line != std::string::npos) said.resize(line);
  problem_ = said.empty() ? "bwrap could not create the namespaces" : said;
  return problem_;
}

// If Wait was never called, the destructor closes the pipe and waits for bwrap, so no zombie is
// left behind.
SandboxProbe::~SandboxProbe() {
  if (errors_ >= 0) ::close(errors_);
  if (pid_ > 0) {
    int status;
    ::waitpid(pid_, &status, 0);
  }
}

}  // namespace ambrelet
