/*
 * Stands in for the wizard window in installer tests: each setter stores its argument in a public
 * field that a test reads afterwards, and each query returns a field that a test may set
 * beforehand. The confirmation answer, the folder chooser's result and the checkbox states are
 * controlled this way. Status messages with their progress values, message boxes and questions are
 * appended in call order, so a test can check the whole sequence the page logic produced.
 */
#pragma once
// Records what the page logic asks of the wizard window and answers the
// dialogs as a test tells it to.

#include <optional>
#include <string>
#include <vector>

#include "installer/SetupTexts.h"
#include "platform/ports/SetupWizardView.h"

namespace ambrelet::test {

class FakeWizardView : public ISetupWizardView {
 public:
  // A null pointer clears the stored texts; otherwise the texts are copied, so the caller's object
  // need not outlive the call.
  void SetTexts(const WizardTexts* t) override { texts = t ? std::optional<WizardTexts>(*t) : std::nullopt; }
  void SetLicenceText(const std::string& t) override { licence = t; }
  void SetDestinationText(const std::string& f) override { destination = f; }
  void SetFolderEdit(const std::string& g) override { folder_edit = g; }
  void SetFolderList(const std::vector<std::string>& g) override { folder_list = g; }
  // The three checkbox fields are seeded from the rows, so the Checked queries below answer with
  // the rows' initial checks until a test overwrites the fields.
  void SetFinishRows(const FinishRows& r) override {
    rows = r;
    desktop = r.DesktopChecked;
    readme = r.ReadMeChecked;
    launch = r.LaunchChecked;
  }
  void BringPageToFront(int page) override { front = page; }
  void SetBackEnabled(bool e) override { back = e; }
  void SetForwardEnabled(bool e) override { forward = e; }
  void SetLicenceChecked(bool c) override { licence_checked = c; }
  bool LicenceChecked() const override { return licence_checked; }
  void FocusFolderEdit() override { ++focus_count; }
  void ShowCopyStatus(const std::string& m, int p) override {
    messages.push_back(m);
    progress.push_back(p);
  }
  void ShowInstallFailure(const std::string& h1, const std::string& h2, const std::string& m) override {
    failure_heads = h1 + "|" + h2;
    failure = m;
  }
  void ShowMessage(const std::string& m) override { boxes.push_back(m); }
  bool DesktopChecked() const override { return desktop; }
  bool ReadMeChecked() const override { return readme; }
  bool LaunchChecked() const override { return launch; }
  // Question and language are recorded joined by "|"; the answer is answer_yes, which is false
  // unless a test sets it.
  bool AskConfirmation(const std::string& m, const std::string& language) override {
    questions.push_back(m + "|" + language);
    return answer_yes;
  }
  // Records the folder the chooser opened at and returns chosen, which is empty unless a test sets
  // it.
  std::optional<std::string> ChooseFolder(const std::string& f) override {
    chooser_started_at = f;
    return chosen;
  }
  void CloseWizard() override { closed = true; }

  std::optional<WizardTexts> texts;
  std::string licence, destination, folder_edit, failure, failure_heads, chooser_started_at;
  std::vector<std::string> folder_list, messages, boxes, questions;
  std::vector<int> progress;
  FinishRows rows;
  // front stays -1 until a page is brought forward.
  int front = -1, focus_count = 0;
  // These start true, so reading false shows that the page logic turned them off.
  bool back = true, forward = true, licence_checked = true;
  bool desktop = false, readme = false, launch = false;
  bool answer_yes = false, closed = false;
  std::optional<std::string> chosen;
};

}  // namespace ambrelet::test
