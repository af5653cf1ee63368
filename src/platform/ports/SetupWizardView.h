#pragma once
// What the installer's page logic asks of its wizard window. The GTK
// window implements it with real widgets; tests record the calls.

#include <optional>
#include <string>
#include <vector>

namespace ambrelet {

struct WizardTexts;

// The finish page's three rows: shown or hidden, ticked or not.
struct FinishRows {
  bool DesktopVisible = false, DesktopChecked = false;
  bool ReadMeVisible = false, ReadMeChecked = false;
  bool LaunchVisible = false, LaunchChecked = false;
};

class ISetupWizardView {
 public:
  virtual ~ISetupWizardView() = default;

  // Filling the pages once. nullptr: the language has no texts.
  virtual void SetTexts(const WizardTexts* texts) = 0;
  virtual void SetLicenceText(const std::string& text) = 0;
  virtual void SetDestinationText(const std::string& folder) = 0;
  virtual void SetFolderEdit(const std::string& group) = 0;
  virtual void SetFolderList(const std::vector<std::string>& groups) = 0;
  virtual void SetFinishRows(const FinishRows& rows) = 0;

  // Brings the page box to the front (0 Welcome ... 5 Finish) and fits
  // its headings to their wrapped text.
  virtual void BringPageToFront(int page) = 0;
  virtual void SetBackEnabled(bool enabled) = 0;
  virtual void SetForwardEnabled(bool enabled) = 0;
  virtual void SetLicenceChecked(bool checked) = 0;
  virtual bool LicenceChecked() const = 0;
  virtual void FocusFolderEdit() = 0;
  // The status page's message and progress, on the screen at once (the
  // copying runs without returning to the message loop).
  virtual void ShowCopyStatus(const std::string& message, int progress) = 0;
  // The installation failed: the status page shows the headings and why.
  virtual void ShowInstallFailure(const std::string& head1, const std::string& head2, const std::string& message) = 0;
  // A message box over the wizard.
  virtual void ShowMessage(const std::string& message) = 0;
  // The ticks of the finish page's rows.
  virtual bool DesktopChecked() const = 0;
  virtual bool ReadMeChecked() const = 0;
  virtual bool LaunchChecked() const = 0;

  // The confirmation dialog: true for Yes.
  virtual bool AskConfirmation(const std::string& message, const std::string& language) = 0;
  // The folder chooser, starting at folder; nullopt when cancelled.
  virtual std::optional<std::string> ChooseFolder(const std::string& folder) = 0;
  // Closes the wizard window; the program ends.
  virtual void CloseWizard() = 0;
};

}  // namespace ambrelet
