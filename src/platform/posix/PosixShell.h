#pragma once
// The program starter of a desktop user. Programs are started with
// posix_spawn and an argument vector, never through a shell; the working
// folder is entered by the child alone, so the process's own current
// directory never changes. Documents and addresses open in the desktop's
// default application (gio open, else xdg-open); the default client of a
// kind is the desktop's default handler of its address scheme or type.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports/Services.h"

namespace ambrelet {

class PosixShell : public IShell {
 public:
  struct Options {
    // The desktop file id ("thunderbird.desktop") of the default handler of
    // a MIME type or scheme handler type; nullopt when none. Default: asks
    // xdg-mime, else gio.
    std::function<std::optional<std::string>(const std::string& mime_type)> default_handler;
    // Folders holding .desktop files, searched in order. Default: the
    // "applications" folders of $XDG_DATA_HOME and $XDG_DATA_DIRS.
    std::vector<std::string> application_dirs;
    // Where helper programs (gio, xdg-open, xdg-mime) are looked up.
    // Default: $PATH.
    std::string search_path;
  };

  PosixShell();
  explicit PosixShell(Options options);

  // program must contain a "/" (an absolute or explicitly relative path):
  // a bare name is refused, so nothing is ever taken from the current
  // folder by accident. The child is reaped in the background.
  bool Launch(const std::string& program, const std::vector<std::string>& args,
              const std::string& working_dir) override;
  // Refuses an empty target and one beginning with "-", which the opener
  // would read as an option.
  bool OpenDefault(const std::string& target) override;
  std::optional<std::string> DefaultClientCommand(const std::string& kind) override;
  // /opt/ for root, $HOME/.local/opt/ for everyone else.
  std::string ProgramFilesFolder() override;

  // The MIME types and scheme handler types that stand for a client kind.
  static std::vector<std::string> MimeTypesOfKind(const std::string& kind);

 private:
  Options options_;
};

// Starts program with args, waits at most timeout_ms for it to end and
// answers what it wrote to its standard output; nullopt when it could not
// be started, timed out or failed.
std::optional<std::string> RunAndCapture(const std::string& program,
                                         const std::vector<std::string>& args, int timeout_ms);

// The path of a .desktop file with that id in the first folder holding it
// (a "-" in the id may stand for a subfolder); nullopt when none.
std::optional<std::string> FindDesktopFile(const std::string& id,
                                           const std::vector<std::string>& dirs);

// The Exec value of the [Desktop Entry] group of a .desktop file.
std::optional<std::string> DesktopExecLine(const std::string& path);

}  // namespace ambrelet
