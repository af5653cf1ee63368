#pragma once
// Installing an application: copying its files into the destination
// folder, the program group with its shortcuts, the desktop shortcut, the
// uninstall registration and the install log.

#include <functional>
#include <string>

#include "installer/SetupDescription.h"
#include "installer/SetupLog.h"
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

// A step of the installation failed; the message names the file.
class InstallError : public Error {
 public:
  using Error::Error;
};

// The progress shown before copying entry i of n: i * (100 div n), the
// division done first.
int CopyProgressValue(std::size_t i, std::size_t n);

// The default destination: the program-files folder and "Destination".
std::string DefaultDestination(const SetupDescription& d, IShell& shell);

// Waits for the payload (InstallEnvironment::AwaitPayload), creates the
// destination folders, copies every "Addfile" entry from
// work_folder in list order (progress(message, value) before each), and
// creates the program group with its shortcuts, logging each step. A
// file that cannot be copied stops the installation with InstallError
// naming it; what was done stays logged. A group name that would leave
// the programs folder is refused before anything is written.
void InstallFiles(const SetupDescription& d, const std::string& work_folder, const InstallChoices& c,
                  InstallEnvironment& env, TSetupLogBook& log,
                  const std::function<void(const std::string& message, int progress)>& progress);

// The desktop shortcut, the uninstall registration, setup.log, then the
// readme and the program as chosen. Throws Error when the log cannot be
// written, and after everything else when the desktop entry could not be.
void FinishSetup(const SetupDescription& d, const InstallChoices& c, const FinishChoices& f,
                 InstallEnvironment& env, TSetupLogBook& log);

// Points the log at Destination/setup.log with the title as key and name.
void NameLog(const SetupDescription& d, const InstallChoices& c, TSetupLogBook& log);

}  // namespace ambrelet
