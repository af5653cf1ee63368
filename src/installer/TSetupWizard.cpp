/*
 * Drives the setup wizard's pages for a view and an install environment. PreparePages fills the
 * view once from the setup description; after that, the click handlers move page_ through welcome,
 * licence, destination, folder, copy and finish. Entering the copy page runs the installation at
 * once. A failure leaves the wizard on that page, with Back rolling the attempt back through
 * TUninstaller and the log saved at failure time. The Next on the finish page applies the
 * finishing choices and closes. Page numbers are ordered, so "page_ <= kFolderPage" means nothing
 * has been installed yet.
 */
#include "installer/TSetupWizard.h"

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "base/FileUtil.h"
#include "base/FileLookup.h"
#include "base/Text.h"
#include "base/Windows1252.h"
#include "installer/TUninstaller.h"

namespace ambrelet {
namespace {

// Licence texts made on Linux are UTF-8; older ones are Windows-1252.
std::string DecodeText(const std::string& bytes) {
  // The bytes are walked as UTF-8, and the first invalid sequence sends the whole text to
  // Windows-1252 decoding. Pure ASCII passes through unchanged, since it reads the same either
  // way.
  std::size_t i = 0;
  char32_t c;
  while (i < bytes.size()) {
    if (!NextUtf8(bytes, i, c)) return DecodeWindows1252(bytes);
  }
  return bytes;
}

}  // namespace

TSetupWizard::TSetupWizard(SetupDescription description, std::string work_folder, ISetupWizardView& view,
                           InstallEnvironment& env)
    : d_(std::move(description)), work_folder_(std::move(work_folder)), view_(view), env_(env) {}

// An unreadable folder gives an empty list. stat follows links, so a link to a folder is listed as
// a group.
std::vector<std::string> TSetupWizard::ProgramGroups(const std::string& programs_folder) {
  std::vector<std::string> groups;
  DIR* dir = ::opendir(programs_folder.c_str());
  if (dir == nullptr) return groups;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name.empty() || name[0] == '.') continue;
    struct stat st {};
    if (::stat((programs_folder + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) groups.push_back(name);
  }
  ::closedir(dir);
  return groups;
}

FinishRows TSetupWizard::FinishRowsFor(const SetupDescription& d) {
  FinishRows r;
  // Each row's visibility and its starting check share one flag: a shown row starts checked.
  r.DesktopVisible = r.DesktopChecked = d.DesktopIcon;
  r.LaunchVisible = r.LaunchChecked = d.LaunchProg;
  r.ReadMeVisible = r.ReadMeChecked = d.HasReadMe();
  return r;
}

void TSetupWizard::PreparePages() {
  if (d_.HasLicence()) {
    // FindFile may find the file under another letter case. Without a match, the literal path is
    // kept so the error below names it. Backslashes in the licence name become slashes.
    const std::string file = FindFile(work_folder_ + ToSlashes(d_.Licence)).value_or(work_folder_ + ToSlashes(d_.Licence));
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Error("Cannot open the licence file " + file);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    view_.SetLicenceText(DecodeText(bytes.str()));
    // Unchecked, so Next on the licence page stays off until the user accepts.
    view_.SetLicenceChecked(false);
  }
  destination_ = DefaultDestination(d_, env_.Shell);
  view_.SetDestinationText(destination_);
  view_.SetFolderList(ProgramGroups(env_.ProgramsFolder));
  folder_ = d_.Folder;
  view_.SetFolderEdit(folder_);
  FinishRows rows = FinishRowsFor(d_);
  // A system install makes no desktop entry: a desktop is a user's.
  if (env_.DesktopFolder.empty()) rows.DesktopVisible = rows.DesktopChecked = false;
  view_.SetFinishRows(rows);
  // Kept in texts_ so RollBack can hand the same texts to the view again. An unknown language
  // passes nullptr.
  texts_ = TextsForLanguage(d_.Language, d_.AmbreletTitle);
  view_.SetTexts(texts_ ? &*texts_ : nullptr);
}

void TSetupWizard::ShowPage(int page) {
  // Set before anything else, because Install runs inside this call and the handlers read page_.
  page_ = page;
  switch (page) {
    case kWelcomePage:
      view_.SetBackEnabled(false);
      view_.SetForwardEnabled(true);
      break;
    case kLicencePage:
      view_.SetBackEnabled(true);
      // Every visit to the licence page, including one coming back from the destination page,
      // starts with Next off and the box clear.
      view_.SetForwardEnabled(false);
      view_.SetLicenceChecked(false);
      break;
    case kDestinationPage:
      view_.SetBackEnabled(true);
      // Coming back after a failure, Next was off.
      view_.SetForwardEnabled(true);
      break;
    case kFolderPage:
      // Reached only from the destination page, so Back and Next stay on as that page left them.
      break;
    case kCopyPage:
      // Each copy attempt starts unfailed; Install sets the flag again if it throws.
      failed_ = false;
      [[fallthrough]];
    case kFinishPage:
      view_.SetBackEnabled(false);
      // During copying both buttons are off; the finish page enables Next only.
      view_.SetForwardEnabled(page == kFinishPage);
      break;
    default:
      return;
  }
  view_.BringPageToFront(page);
  if (page == kFolderPage) view_.FocusFolderEdit();
  // Install runs synchronously here and, on success, calls ShowPage(kFinishPage) from inside this
  // call.
  if (page == kCopyPage) Install();
}

void TSetupWizard::Install() {
  InstallChoices c{destination_, folder_};
  try {
    InstallFiles(d_, work_folder_, c, env_, log_, [&](const std::string& message, int progress) {
      view_.ShowCopyStatus(message, progress);
    });
  } catch (const Error& e) {
    failed_ = true;
    // What was made so far stays listed, so Uninstall can remove it.
    if (!log_.Entries().empty() && IsFolder(destination_)) {
      NameLog(d_, c, log_);
      try {
        log_.SaveLog();
      } catch (const Error&) {
      }
    }
    // The user may go back and choose another folder.
    view_.SetBackEnabled(true);
    // An InstallError renders its own text in the wizard's language; any other Error shows what().
    const auto* install = dynamic_cast<const InstallError*>(&e);
    const FailureHeads heads = InstallFailedHeads(d_.Language);
    view_.ShowInstallFailure(heads.Head1, heads.Head2, install ? install->Text(d_.Language) : e.what());
    return;
  }
  ShowPage(kFinishPage);
}

void TSetupWizard::ForwardbuttonClick() {
  switch (page_) {
    case kWelcomePage:
      // A description without a licence skips the licence page in both directions.
      ShowPage(d_.HasLicence() ? kLicencePage : kDestinationPage);
      break;
    case kLicencePage:
      ShowPage(kDestinationPage);
      break;
    case kDestinationPage:
      ShowPage(kFolderPage);
      break;
    case kFolderPage:
      // Checked here so that the user can correct it on the same page.
      if (!Trim(folder_).empty() && !IsPlainName(folder_)) {
        view_.ShowMessage(InstallFailureText(InstallFailure::BadGroupName, d_.Language, folder_, {}, {}) + ".");
        return;
      }
      ShowPage(kCopyPage);
      break;
    case kFinishPage: {
      InstallChoices c{destination_, folder_};
      // Constructed in FinishChoices field order: desktop, readme, launch.
      FinishChoices f{view_.DesktopChecked(), view_.ReadMeChecked(), view_.LaunchChecked()};
      try {
        FinishSetup(d_, c, f, env_, log_);
        finished_ = true;
      } catch (const InstallError& e) {
        view_.ShowMessage(e.Text(d_.Language));
      } catch (const Error& e) {
        view_.ShowMessage(e.what());
      }
      // The wizard closes whether FinishSetup succeeded or not; finished_ tells the two apart for
      // the exit status.
      view_.CloseWizard();
      break;
    }
    default:
      break;
  }
}

void TSetupWizard::BackbuttonClick() {
  // Back on a failed copy page undoes the attempt and returns to the destination page, which turns
  // Next on again.
  if (page_ == kCopyPage && failed_) {
    RollBack();
    ShowPage(kDestinationPage);
    return;
  }
  // Back does nothing on the welcome and finish pages, or on the copy page while no failure is
  // shown.
  if (page_ == kLicencePage) ShowPage(kWelcomePage);
  else if (page_ == kDestinationPage) ShowPage(d_.HasLicence() ? kLicencePage : kWelcomePage);
  else if (page_ == kFolderPage) ShowPage(kDestinationPage);
}

// What the failed attempt made goes again, with the uninstaller's care:
// only what its log names, folders only when empty, the uninstall entry
// only while it names this attempt's Uninstall.
void TSetupWizard::RollBack() {
  const std::string folder = destination_;
  // Only a log saved by Install triggers removal. Without it, only the in-memory log is cleared.
  if (IsRegularFile(folder + "/" + kSetupLogName)) {
    try {
      // The uninstaller gets the same places as the installation, so it recognises the entries
      // this attempt made.
      TUninstaller remover({folder, env_.ProgramsFolder, env_.DesktopFolder, env_.MenuMergeFolder,
                            env_.DirectoryEntriesFolder},
                           env_.UninstallRegistry);
      remover.Run();
    } catch (const Error&) {
      // The log stays, and with it a later Uninstall.
    }
  }
  // Cleared so the next attempt starts a fresh log rather than appending to the failed one.
  log_.Clear();
  failed_ = false;
  // The page texts go back to the view after the failure headings were shown.
  view_.SetTexts(texts_ ? &*texts_ : nullptr);
}

void TSetupWizard::CancelButtonClick() {
  // Before installing, Cancel asks first. On a failed copy page it closes at once. During copying
  // and on the finish page it does nothing.
  if (page_ <= kFolderPage) {
    if (view_.AskConfirmation(CancelQuestion(d_.Language), d_.Language)) view_.CloseWizard();
  } else if (page_ == kCopyPage && failed_) {
    view_.CloseWizard();
  }
}

void TSetupWizard::LicenceCheckClick() {
  // Only on the licence page does the checkbox drive Next.
  if (page_ == kLicencePage) view_.SetForwardEnabled(view_.LicenceChecked());
}

void TSetupWizard::DestinationButtonClick() {
  if (page_ != kDestinationPage) return;
  // nullopt means the chooser was cancelled; the destination stays as it was.
  if (auto chosen = view_.ChooseFolder(destination_)) {
    destination_ = *chosen;
    view_.SetDestinationText(destination_);
  }
}

void TSetupWizard::FolderListClick(const std::string& selected) {
  if (page_ != kFolderPage) return;
  folder_ = selected;
  view_.SetFolderEdit(folder_);
}

void TSetupWizard::FolderEditChange(const std::string& text) {
  // Every edit updates folder_. It is checked only when Next is pressed on this page.
  if (page_ == kFolderPage) folder_ = text;
}

}  // namespace ambrelet
