/*
 * Starts programs for the user and asks the desktop which program handles a kind of address or
 * document. Launch and RunAndCapture both build their child from a SpawnSetup and an ArgvOf
 * vector, and both need a path containing "/". A launched child is reaped by a detached thread;
 * RunAndCapture waits for its child itself and returns the child's output only when it exits with
 * 0. DefaultClientCommand runs a chain: MimeTypesOfKind, then the default_handler (xdg-mime, else
 * gio, each via RunAndCapture), then FindDesktopFile, then DesktopExecLine.
 */
#include "platform/posix/PosixShell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "base/ProgramText.h"
#include "base/Text.h"
#include "base/XdgFolders.h"

// The parent's own environment, handed unchanged to every child.
extern char** environ;

namespace ambrelet {

namespace {

// Applies to each helper query. A handler whose xdg-mime query times out then tries gio, so one
// MIME type can take up to 6000 ms, and "News", with two types, up to 12000 ms.
constexpr int kQueryTimeoutMs = 3000;

// The data home comes first, and FindDesktopFile returns the first hit, so a user's own desktop
// file wins over a system one with the same id.
std::vector<std::string> DefaultApplicationDirs() {
  std::vector<std::string> dirs;
  dirs.push_back(XdgDataHome() + "/applications");
  for (const std::string& dir : XdgDataDirs()) dirs.push_back(dir + "/applications");
  return dirs;
}

// Owns the spawn attributes and file actions for one start.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // The child starts with no blocked signals and default handlers, in a
    // session of its own: it does not share the terminal's interrupt.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Without these flags, posix_spawn ignores the mask and the default-handler set built above.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  // The attribute and file-action objects must be destroyed exactly once, so copies are forbidden.
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
};

// The char pointers point into storage's strings, so storage must outlive the spawn and must not
// change afterwards. It is filled completely before any pointer is taken, because a later
// push_back could reallocate. Example: "/usr/bin/gio" with {"open", "x"} gives {"/usr/bin/gio",
// "open", "x", nullptr}.
std::vector<char*> ArgvOf(const std::string& program, const std::vector<std::string>& args,
                          std::vector<std::string>& storage) {
  storage.clear();
  storage.push_back(program);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  return argv;
}

// Programs started for the user run on after this call; someone has to
// collect their exit status, or they stay as zombies.
void ReapInBackground(pid_t pid) {
  // pid is captured by value and the thread is detached, so Launch returns at once. waitpid is
  // retried only while a signal interrupts it.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// gio prints "Default application for “x/y”: foo.desktop" first.
std::optional<std::string> ParseGioMime(const std::string& out) {
  // Takes the text after the first ": " up to the end of that line and trims it. Example: "Default
  // application for “x/y”: foo.desktop\n..." gives "foo.desktop". The answer counts only if it
  // contains ".desktop".
  const auto colon = out.find(": ");
  if (colon == std::string::npos) return std::nullopt;
  const auto end = out.find('\n', colon);
  std::string id = Trim(out.substr(colon + 2, end == std::string::npos ? std::string::npos : end - colon - 2));
  if (id.empty() || !Contains(id, ".desktop")) return std::nullopt;
  return id;
}

}  // namespace

PosixShell::PosixShell() : PosixShell(Options{}) {}

PosixShell::PosixShell(Options options) : options_(std::move(options)) {
  // An empty field means "use the default", so an explicitly empty search path or folder list
  // cannot be configured.
  if (options_.search_path.empty()) options_.search_path = DefaultSearchPath();
  if (options_.application_dirs.empty()) options_.application_dirs = DefaultApplicationDirs();
  if (!options_.default_handler) {
    // The lambda captures a copy of the search path, so the handler does not refer back to this
    // shell.
    const std::string search = options_.search_path;
    options_.default_handler = [search](const std::string& mime) -> std::optional<std::string> {
      if (auto xdg_mime = FindOnSearchPath("xdg-mime", search)) {
        if (auto out = RunAndCapture(*xdg_mime, {"query", "default", mime}, kQueryTimeoutMs)) {
          const std::string id = Trim(*out);
          // An empty or failed xdg-mime answer falls through to gio.
          if (!id.empty()) return id;
        }
      }
      if (auto gio = FindOnSearchPath("gio", search)) {
        // gio's answer is final: if the parse fails, nullopt is returned and nothing else is
        // tried.
        if (auto out = RunAndCapture(*gio, {"mime", mime}, kQueryTimeoutMs)) return ParseGioMime(*out);
      }
      return std::nullopt;
    };
  }
}

bool PosixShell::Launch(const std::string& program, const std::vector<std::string>& args,
                        const std::string& working_dir) {
  if (program.find('/') == std::string::npos) return false;
  SpawnSetup setup;
  // An empty working_dir gives the child the caller's current folder. Otherwise the change of
  // folder is queued for the child alone, and failing to queue it refuses the launch.
  if (!working_dir.empty() &&
      posix_spawn_file_actions_addchdir_np(&setup.actions, working_dir.c_str()) != 0) {
    return false;
  }
  std::vector<std::string> storage;
  auto argv = ArgvOf(program, args, storage);
  pid_t pid = 0;
  // posix_spawn, not posix_spawnp, so there is no PATH search; this matches the "/" rule above.
  if (posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), environ) != 0) {
    return false;
  }
  // Reached only after a successful spawn, so there is always a child to wait for.
  ReapInBackground(pid);
  return true;
}

bool PosixShell::OpenDefault(const std::string& target) {
  if (target.empty() || target[0] == '-') return false;
  // The result says only whether the opener started; its exit status is never seen, because the
  // child is reaped in the background.
  if (auto gio = FindOnSearchPath("gio", options_.search_path)) {
    return Launch(*gio, {"open", target}, "");
  }
  if (auto xdg_open = FindOnSearchPath("xdg-open", options_.search_path)) {
    return Launch(*xdg_open, {target}, "");
  }
  return false;
}

// Kinds are matched exactly, including case. An unknown kind gives an empty list, so
// DefaultClientCommand returns nullopt without running any query.
std::vector<std::string> PosixShell::MimeTypesOfKind(const std::string& kind) {
  if (kind == "Mail") return {"x-scheme-handler/mailto"};
  if (kind == "News") return {"x-scheme-handler/news", "x-scheme-handler/nntp"};
  if (kind == "Calendar") return {"text/calendar"};
  if (kind == "Contacts") return {"text/vcard", "text/x-vcard"};
  if (kind == "Internet Call") return {"x-scheme-handler/sip", "x-scheme-handler/tel"};
  return {};
}

// Types are tried in order, and the first one whose handler leads to a desktop file with an Exec
// value wins. For example, "Contacts" tries text/vcard, then text/x-vcard. The Exec text is
// returned trimmed but otherwise as written in the file.
std::optional<std::string> PosixShell::DefaultClientCommand(const std::string& kind) {
  for (const auto& mime : MimeTypesOfKind(kind)) {
    const auto id = options_.default_handler(mime);
    if (!id) continue;
    const auto file = FindDesktopFile(*id, options_.application_dirs);
    if (!file) continue;
    if (auto exec = DesktopExecLine(*file)) return exec;
  }
  return std::nullopt;
}

std::string PosixShell::ProgramFilesFolder() {
  if (::geteuid() == 0) return "/opt/";
  return HomeFolder() + "/.local/opt/";
}

std::optional<std::string> RunAndCapture(const std::string& program,
                                         const std::vector<std::string>& args, int timeout_ms) {
  if (program.find('/') == std::string::npos) return std::nullopt;
  int fds[2];
  // Both ends are close-on-exec, so the child keeps only the copy duplicated onto its stdout, and
  // the read end never reaches it.
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  SpawnSetup setup;
  posix_spawn_file_actions_adddup2(&setup.actions, fds[1], STDOUT_FILENO);
  // stdin and stderr go to /dev/null, so a helper cannot wait for input, and its errors never mix
  // into the captured text.
  posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<std::string> storage;
  auto argv = ArgvOf(program, args, storage);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), environ);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    return std::nullopt;
  }

  std::string out;
  bool timed_out = false;
  // One deadline covers the whole run: the time left is recomputed before each poll, so many small
  // reads cannot add up beyond timeout_ms.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      timed_out = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      // A poll error other than EINTR ends the loop without counting as a timeout; the exit status
      // then decides the result.
      timed_out = ready == 0;
      break;
    }
    char buffer[4096];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 is end-of-file: every writer of the pipe has closed it.
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  // The child is killed only on timeout. The waitpid below then collects it in every case, so no
  // zombie remains.
  if (timed_out) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Output from a child that exits with a nonzero status, for example 1, is discarded.
  if (timed_out || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

std::optional<std::string> FindDesktopFile(const std::string& id,
                                           const std::vector<std::string>& dirs) {
  // An id with "/" or ".." is refused, so the lookup cannot leave the given folders.
  if (id.empty() || Contains(id, "/") || Contains(id, "..")) return std::nullopt;
  std::string nested = id;
  for (char& c : nested) {
    // Every dash becomes a folder separator: "a-b-c.desktop" is also tried as "a/b/c.desktop".
    if (c == '-') c = '/';
  }
  for (const auto& dir : dirs) {
    // Folders are tried in order, and within each folder the plain id is tried before the nested
    // form.
    for (const auto& name : {id, nested}) {
      const std::string path = dir + "/" + name;
      struct stat st {};
      // Only a regular file counts; stat follows symbolic links, so a link to a file also counts.
      if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
    }
  }
  return std::nullopt;
}

std::optional<std::string> DesktopExecLine(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string line;
  bool in_entry = false;
  while (std::getline(in, line)) {
    // Removes the carriage return of CRLF files before comparing.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      // A group header must be exactly "[Desktop Entry]". Any other header ends the group, so Exec
      // keys in later groups are skipped.
      in_entry = line == "[Desktop Entry]";
      continue;
    }
    if (in_entry && KeyOf(line) == "Exec") {
      std::string exec = Trim(ValueOf(line));
      // The first Exec key in the group decides: if it is empty, the result is nullopt and no
      // later Exec line is read.
      if (exec.empty()) return std::nullopt;
      return exec;
    }
  }
  return std::nullopt;
}

}  // namespace ambrelet
