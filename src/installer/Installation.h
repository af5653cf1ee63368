#pragma once
// Installing an application: copying its files into the destination
// folder, the program group with its shortcuts, the desktop shortcut, the
// uninstall registration and the install log.

#include <functional>
#include <string>

#include "installer/SetupDescription.h"
#include "installer/SetupLog.h"
#include "installer/SetupTexts.h"
#include "platform/ports/Services.h"
#include "base/Errors.h"

namespace ambrelet {

// What the installation needs from the desktop.
struct InstallEnvironment {
  IShell& Shell;                  // starts programs, opens the readme, program-files folder
  ISettingsStore& UninstallRegistry;  // uninstall.ini: section = title
  std::string ProgramsFolder;     // the Start-menu programs folder
  std::string DesktopFolder;
  // Waits until every file to install is unpacked (the wizard shows
  // before that); throws Error when unpacking failed. Empty: nothing to wait for.
  std::function<void()> AwaitPayload = nullptr;
  // The XDG menu merge folder and the .directory entries' folder: the
  // program group becomes a submenu there. Empty: no submenu files.
  std::string MenuMergeFolder = {};
  std::string DirectoryEntriesFolder = {};
};

// What the user chose on the pages.
struct InstallChoices {
  std::string Destination;  // absolute, '/' separated
  std::string Folder;       // the program group; blank for none
};

struct FinishChoices {
  bool Desktop = false;
  bool ReadMe = false;
  bool LaunchProg = false;
};

// A step of the installation failed; the message names the file. what()
// is English; Text gives it in the wizard's language.
class InstallError : public Error {
 public:
  InstallError(InstallFailure kind, std::string subject, std::string other = {}, std::string reason = {});
  std::string Text(const std::string& language) const;

 private:
  InstallFailure kind_;
  std::string subject_, other_, reason_;
};

// The progress shown before copying entry i of n: i * (100 div n), the
// division done first.
int CopyProgressValue(std::size_t i, std::size_t n);

// The default destination: the program-files folder and "Destination".
std::string DefaultDestination(const SetupDescription& d, IShell& shell);

// Waits for the payload (InstallEnvironment::AwaitPayload), creates the
// destination, copies Uninstall and registers the uninstall entry, then
// copies every other "Addfile" entry from work_folder in list order
// (progress(message, value) before each), and creates the program group
// with its shortcuts. Each thing is listed in setup.log, saved, before it
// is made, so at every moment what exists can be uninstalled; entries an
// earlier installation into the same folder logged are kept, and the
// temporary copies a killed run left beside the files are removed. A
// file that cannot be copied stops the installation with InstallError
// naming it. A group name that would leave the programs folder, or a
// group folder that is a symbolic link, is refused before anything is
// written.
void InstallFiles(const SetupDescription& d, const std::string& work_folder, const InstallChoices& c,
                  InstallEnvironment& env, TSetupLogBook& log,
                  const std::function<void(const std::string& message, int progress)>& progress);

// The desktop shortcut (logged before it is made), the completed
// setup.log, then the readme and the program as chosen. Throws Error when
// the log cannot be written, and after everything else when the desktop
// entry could not be.
void FinishSetup(const SetupDescription& d, const InstallChoices& c, const FinishChoices& f,
                 InstallEnvironment& env, TSetupLogBook& log);

// Points the log at Destination/setup.log with the title as key and name.
void NameLog(const SetupDescription& d, const InstallChoices& c, TSetupLogBook& log);

}  // namespace ambrelet
