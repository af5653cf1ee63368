/*
 * Runs a program with fork and execvp, catching its stdout and stderr through two pipes, and waits
 * for it to end; OnPath looks through PATH for an executable of a given name. The parent polls
 * both pipes until each reaches end of file, then reaps the child and reports its exit status.
 * When a pipe or the fork fails, the result keeps status -1 and empty text.
 */
#include "apps/ambrelet/RunTool.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/FileUtil.h"

namespace ambrelet::cli {

ToolResult RunTool(const std::vector<std::string>& argv, const std::string& folder) {
  ToolResult result;
  int out[2], err[2];
  // O_CLOEXEC keeps these pipe ends out of the executed program; dup2 copies onto 1 and 2 do not
  // carry the flag, so those stay open.
  if (::pipe2(out, O_CLOEXEC) != 0) return result;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return result;
  }
  std::vector<char*> args;
  // The pointers point into argv's strings, which outlive the exec; execvp wants char*, hence the
  // cast.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // A failed chdir or exec ends the child with 127, which the parent sees as the exit status.
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(127);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  // The write ends are closed before reading, so each pipe reports end of file once the child and
  // its heirs are done.
  if (pid < 0) {
    ::close(out[0]);
    ::close(err[0]);
    return result;
  }
  // Both pipes at once, so a program that fills one cannot stall.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&result.output, &result.errors};
  int open_pipes = 2;
  char buf[8192];
  while (open_pipes > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      // One read per ready pipe per poll; a hang-up also sets revents, so the read then returns 0.
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      // End of file, or a read error other than EINTR, closes that pipe; fd -1 makes poll ignore
      // it.
      if (n > 0) {
        into[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  int status = 0;
  // Retried when interrupted by a signal.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal reports -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  // An unset PATH falls back to "/usr/bin:/bin".
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // Empty entries, such as one after a trailing colon, are skipped rather than taken as the
  // current folder.
  while (start <= dirs.size()) {
    const std::size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && IsExecutableFile(dir + "/" + program)) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

}  // namespace ambrelet::cli
