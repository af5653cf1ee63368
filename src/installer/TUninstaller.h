#pragma once
// Removes what Setup installed, driven by the install log in the installed
// folder. It acts only on what the installation owns: paths inside the
// installed folder, and menu and desktop entries whose Exec names
// something inside it (with the program group that held them, when
// empty). Paths are compared after resolving
// ".." and without following symbolic links; a link is removed as a link.
// Anything else the log names is skipped and reported, never deleted.

#include <string>
#include <utility>
#include <vector>

#include "installer/SetupLog.h"
#include "installer/SetupLogReader.h"
#include "platform/ports/Services.h"

namespace ambrelet {

struct UninstallPlaces {
  std::string installed_folder;     // the folder holding setup.log
  std::string applications_folder;  // program groups are its subfolders
  std::string desktop_folder;
  // Where the group's submenu files are (see InstallFolders); empty: none.
  std::string menu_merge_folder = {};
  std::string directory_entries_folder = {};
};

struct UninstallStep {
  enum class Item { File, Folder, Link, UninstallEntry };
  enum class Outcome { Removed, AlreadyGone, Kept, Skipped, Failed };
  enum class Why {
    None,
    HoldsOtherFiles,    // a folder with files Setup did not put there (detail: their names)
    RetryLater,         // kept because something else failed, so a second run can finish
    Outside,            // not a place this installation owns
    ThroughLink,        // the path passes through a symbolic link
    NotAbsolute,        // the log names no full path
    OtherInstallation,  // a menu, desktop or uninstall entry that is not (or no longer) this installation's
    WrongKind,          // a folder named as a file, or the other way round
    SystemError,        // detail: the system's reason
  };
  UninstallStep(Item item, Outcome outcome, std::string what, Why why = Why::None, std::string detail = {})
      : item(item), outcome(outcome), what(std::move(what)), why(why), detail(std::move(detail)) {}

  Item item;
  Outcome outcome;
  std::string what;  // a path, or the name of the uninstall entry
  Why why;
  std::string detail;
};

struct UninstallReport {
  std::vector<UninstallStep> steps;
  // Everything installed is gone, apart from folders kept for the user's
  // own files.
  bool Complete() const;
};

// For an installation whose folder was deleted by hand, so that neither
// its log nor its Uninstall is left: removes the menu entries (in program
// groups) and desktop entries whose Exec names something inside
// places.installed_folder, the program groups they leave empty, and the
// uninstall entry key when it names that folder's Uninstall. Throws Error
// naming the folder while it still holds setup.log (its Uninstall does it).
UninstallReport ForgetInstallation(const std::string& key, const UninstallPlaces& places, ISettingsStore& registry);

class TUninstaller {
 public:
  // registry: the uninstall entries (uninstall.ini).
  TUninstaller(UninstallPlaces places, ISettingsStore& registry);

  // Reads setup.log from the installed folder. A log that is missing,
  // unreadable or not an install log throws an Error naming the file;
  // nothing is changed.
  void Load();
  const SetupLog& Log() const { return log_; }
  // The title for the user: NAME=, else KEY=.
  std::string Title() const;
  // "German" when the installer recorded that language in the uninstall
  // entry, else "English".
  std::string Language() const;

  // Walks the log from the top, then removes the uninstall entry, the log
  // and the program itself, and last the installed folder when the log
  // names it and it is empty. When something could not be removed, the
  // entry, the log and the program stay so that a second run can finish.
  UninstallReport Run();

 private:
  UninstallPlaces places_;
  ISettingsStore& registry_;
  SetupLog log_;
  bool loaded_ = false;
};

}  // namespace ambrelet
