#pragma once
// The installer's wizard window: a skinned window shaped by its picture,
// three skinned image buttons, and a page area of GTK widgets styled from
// the setup description. The page logic lives in TSetupWizard.

#include <gtk/gtk.h>

#include <functional>
#include <future>
#include <memory>
#include <string>

#include "installer/TSetupWizard.h"
#include "platform/gtk/GdkPixbufDecoder.h"
#include "platform/posix/IniSettingsStore.h"
#include "platform/posix/PosixShell.h"
#include "platform/ports/SetupWizardView.h"
#include "skin/TWexButton.h"
#include "skin/TWexForm.h"

namespace ambrelet::setup {

class TSetupForm : public ISetupWizardView, public IWindowListener {
 public:
  // Waits for the wizard's own files to be unpacked into work_folder
  // (started before the toolkit, so both happen at once), reads Setup.ini
  // and builds the pages. await_payload waits for the rest before
  // installing (see InstallEnvironment). Removes work_folder when it
  // goes. Throws Error on any failure.
  TSetupForm(const std::string& work_folder, std::future<void>& wizard_files, std::function<void()> await_payload);
  ~TSetupForm() override;

  // Shows the window on its first page.
  void Start();
  bool Closed() const { return closed_; }
  // Whether the installation was completed (exit status 0).
  bool Finished() const { return wizard_ && wizard_->Finished(); }

  // ISetupWizardView
  void SetTexts(const WizardTexts* texts) override;
  void SetLicenceText(const std::string& text) override;
  void SetDestinationText(const std::string& folder) override;
  void SetFolderEdit(const std::string& group) override;
  void SetFolderList(const std::vector<std::string>& groups) override;
  void SetFinishRows(const FinishRows& rows) override;
  void BringPageToFront(int page) override;
  void SetBackEnabled(bool enabled) override;
  void SetForwardEnabled(bool enabled) override;
  void SetLicenceChecked(bool checked) override;
  bool LicenceChecked() const override;
  void FocusFolderEdit() override;
  void ShowCopyStatus(const std::string& message, int progress) override;
  void ShowInstallFailure(const std::string& head1, const std::string& head2, const std::string& message) override;
  void ShowMessage(const std::string& message) override;
  bool DesktopChecked() const override;
  bool ReadMeChecked() const override;
  bool LaunchChecked() const override;
  bool AskConfirmation(const std::string& message, const std::string& language) override;
  std::optional<std::string> ChooseFolder(const std::string& folder) override;
  void CloseWizard() override;

  // IWindowListener: closing from the window manager counts as Cancel.
  void OnCloseRequest() override;

 private:
  struct Pages;
  void BuildPages();
  void StyleFrom(const SetupDescription& d);
  void SkinButtons(const SetupDescription& d);
  void ConnectKeyboard(const std::string& language);
  gboolean OnKey(GtkWidget* window, GdkEventKey* event);
  void DumpPage(int page);
  void WriteDump();
  GtkWindow* NativeWindow() const;

  // Only the adapters the wizard needs: no browser engine is loaded, so
  // the installer starts quickly.
  PosixShell shell_;
  gtk::GdkPixbufDecoder decoder_;
  std::unique_ptr<IWindow> window_;
  std::unique_ptr<TWexForm> form_;
  std::unique_ptr<IImageControl> controls_[3];
  std::unique_ptr<TWexButton> buttons_[3];
  GtkWidget* button_widgets_[3] = {};
  std::unique_ptr<ITimer> sweep_timer_;
  // Detaches the picture cache from the decoder and the timer before they
  // go, also when the construction fails halfway.
  struct MediaLease {
    bool active = false;
    ~MediaLease();
  } media_lease_;
  std::unique_ptr<Pages> pages_;
  std::unique_ptr<IniSettingsStore> uninstall_;
  std::unique_ptr<InstallEnvironment> env_;
  std::unique_ptr<TSetupWizard> wizard_;
  std::string work_folder_;
  bool closed_ = false;
  std::int64_t copy_started_ = 0;
  std::int64_t last_repaint_ = 0;
  // Page accounts taken but not yet on the screen, and the frame clock
  // whose next paint writes them.
  std::string dump_pending_;
  GdkFrameClock* dump_clock_ = nullptr;
  gulong dump_handler_ = 0;
};

}  // namespace ambrelet::setup
