#pragma once
// Ports for what the core needs from the desktop besides windows.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports/Geometry.h"

namespace ambrelet {

class Bitmap32;

// A repeating timer on the user-interface thread.
class ITimer {
 public:
  virtual ~ITimer() = default;
  virtual void SetHandler(std::function<void()> handler) = 0;
  virtual void SetInterval(int milliseconds) = 0;
  virtual int Interval() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool IsEnabled() const = 0;
};

// Plays WAV files once. No audio device means silence, never an error.
// Tells of changes to the files below a folder as the system reports them
// (no polling). Reports come on the GUI thread; the watch never blocks it.
class IFolderWatcher {
 public:
  virtual ~IFolderWatcher() = default;
  // Watches folder and the folders below it for which descend answers
  // true (folders made later too); changed gets the full path of every
  // file created, changed, deleted or renamed (both names).
  virtual void Watch(const std::string& folder, std::function<bool(const std::string& folder)> descend,
                     std::function<void(const std::string& path)> changed) = 0;
};

class ISoundPlayer {
 public:
  virtual ~ISoundPlayer() = default;
  virtual void PlayAsync(const std::string& path) = 0;
  // Blocks until the sound ended or timeout_ms passed.
  virtual void PlaySync(const std::string& path, int timeout_ms) = 0;
};

// Starts programs and opens documents. No shell is ever involved: a
// program gets its arguments as a vector.
class IShell {
 public:
  virtual ~IShell() = default;
  // Starts an executable file with arguments in the given working folder.
  virtual bool Launch(const std::string& program, const std::vector<std::string>& args,
                      const std::string& working_dir) = 0;
  // Opens a document, folder or address in the desktop's default
  // application.
  virtual bool OpenDefault(const std::string& target) = 0;
  // The command line of the default handler of a client kind ("Mail",
  // "News", "Calendar", "Contacts", "Internet Call"); nullopt when none.
  virtual std::optional<std::string> DefaultClientCommand(const std::string& kind) = 0;
  // The folder programs are installed in, ending with a separator.
  virtual std::string ProgramFilesFolder() = 0;
};

// What the registry holds on other systems: named string values in
// sections.
class ISettingsStore {
 public:
  virtual ~ISettingsStore() = default;
  virtual std::optional<std::string> Read(const std::string& section, const std::string& name) = 0;
  // False when nothing could be saved.
  virtual bool Write(const std::string& section, const std::string& name,
                     const std::string& value) = 0;
  // Every section name, in stored order.
  virtual std::vector<std::string> Sections() = 0;
  // Removes a section with all its values, leaving the others as they
  // were; false when it could not be saved (a missing section is no error).
  virtual bool RemoveSection(const std::string& section) = 0;
};

struct FileFilter {
  std::string description;
  std::vector<std::string> patterns;
};

class IDialogs {
 public:
  virtual ~IDialogs() = default;
  virtual void MessageBox(const std::string& title, const std::string& text) = 0;
  virtual std::optional<std::string> OpenFile(const std::string& title,
                                              const std::string& default_ext,
                                              const std::vector<FileFilter>& filters) = 0;
};

class IScreen {
 public:
  virtual ~IScreen() = default;
  virtual Point PointerPosition() const = 0;
  virtual Size ScreenSize() const = 0;
};

// Decodes a picture file into 32-bit pixels (alpha set to 255).
class IPictureDecoder {
 public:
  virtual ~IPictureDecoder() = default;
  virtual bool Decode(const std::string& path, Bitmap32& out) = 0;
};

}  // namespace ambrelet
