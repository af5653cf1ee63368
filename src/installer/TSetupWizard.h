#pragma once
// The wizard's page logic: which page follows which, the buttons' states,
// the handlers of the wizard window, and the installation on the status
// and finish pages.

#include <optional>
#include <string>
#include <vector>

#include "installer/Installation.h"
#include "installer/SetupDescription.h"
#include "installer/SetupLog.h"
#include "installer/SetupTexts.h"
#include "platform/ports/SetupWizardView.h"

namespace ambrelet {

enum WizardPage : int {
  kWelcomePage = 0,
  kLicencePage = 1,
  kDestinationPage = 2,
  kFolderPage = 3,
  kCopyPage = 4,
  kFinishPage = 5,
};

class TSetupWizard {
 public:
  TSetupWizard(SetupDescription description, std::string work_folder, ISetupWizardView& view,
               InstallEnvironment& env);

  // Fills the pages from the description (once, after it was read).
  // Throws Error naming the licence file when it cannot be read.
  void PreparePages();
  void ShowPage(int page);

  void ForwardbuttonClick();
  void BackbuttonClick();
  void CancelButtonClick();
  void LicenceCheckClick();
  void DestinationButtonClick();
  void FolderListClick(const std::string& selected);
  void FolderEditChange(const std::string& text);

  int CurrentPage() const { return page_; }
  const std::string& Destination() const { return destination_; }
  const std::string& Folder() const { return folder_; }
  const SetupDescription& Description() const { return d_; }
  const TSetupLogBook& Log() const { return log_; }
  bool InstallFailed() const { return failed_; }
  // True once Finish completed the installation: the exit status 0.
  bool Finished() const { return finished_; }

  // The names of the subfolders of the programs folder, in the order the
  // file system gives them, without names beginning with ".".
  static std::vector<std::string> ProgramGroups(const std::string& programs_folder);
  // The finish page's rows for a description.
  static FinishRows FinishRowsFor(const SetupDescription& d);

 private:
  void Install();
  void RollBack();

  SetupDescription d_;
  std::string work_folder_;
  ISetupWizardView& view_;
  InstallEnvironment& env_;
  TSetupLogBook log_;
  std::string destination_;
  std::string folder_;
  int page_ = kWelcomePage;
  bool failed_ = false;
  bool finished_ = false;
  std::optional<WizardTexts> texts_;
};

}  // namespace ambrelet
