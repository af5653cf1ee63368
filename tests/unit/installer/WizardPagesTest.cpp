// The wizard's page sequence, buttons, texts and dialogs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "WizardTestUtil.h"

namespace ambrelet {
namespace {

using ::testing::ElementsAre;
using test::ScratchInstall;

// F forward, B back, C cancel (answered No), L tick the licence.
struct Walk {
  // Whether a licence file is given. With one, the licence page is part of the sequence.
  bool licence;
  // The step letters, applied left to right.
  const char* steps;
  std::vector<int> pages;  // the page after each step
  // The Back and Forward button states after the last step.
  bool back_enabled, forward_enabled;
};

TEST(WizardPages, PageSequenceWithAndWithoutLicence) {
  // Without a licence, Forward from page 0 skips page 1. On page 1, Forward is enabled only while
  // the box is ticked. A cancel answered No stays on the page, and Back on page 0 does nothing.
  const std::vector<Walk> walks = {
      {false, "F", {2}, true, true},
      {false, "FB", {2, 0}, false, true},
      {false, "FFB", {2, 3, 2}, true, true},
      {true, "F", {1}, true, false},
      {true, "FL", {1, 1}, true, true},
      {true, "FLL", {1, 1, 1}, true, false},
      {true, "FLF", {1, 1, 2}, true, true},
      {true, "FLFB", {1, 1, 2, 1}, true, false},  // back on page 1: unticked again
      {true, "FLFBB", {1, 1, 2, 1, 0}, false, true},
      {true, "FLFFBB", {1, 1, 2, 3, 2, 1}, true, false},
      {false, "CFCFC", {0, 2, 2, 3, 3}, true, true},
      {false, "BB", {0, 0}, false, true},
  };
  for (const auto& w : walks) {
    SCOPED_TRACE(std::string(w.licence ? "licence " : "no licence ") + w.steps);
    ScratchInstall s;
    auto d = s.Description();
    if (w.licence) {
      d.Licence = "Licence.txt";
      s.WorkFile("Licence.txt", "Terms");
    }
    auto wizard = s.Wizard(d);
    std::vector<int> pages;
    for (const char* p = w.steps; *p; ++p) {
      if (*p == 'F') wizard->ForwardbuttonClick();
      if (*p == 'B') wizard->BackbuttonClick();
      if (*p == 'C') wizard->CancelButtonClick();
      if (*p == 'L') {
        // The view's checkbox is flipped before the handler runs, as a real click would do, so the
        // wizard reads the new state.
        s.view.licence_checked = !s.view.licence_checked;
        wizard->LicenceCheckClick();
      }
      pages.push_back(wizard->CurrentPage());
      // After every step the page shown must match CurrentPage.
      EXPECT_EQ(s.view.front, wizard->CurrentPage());
    }
    EXPECT_EQ(pages, w.pages);
    EXPECT_EQ(s.view.back, w.back_enabled);
    EXPECT_EQ(s.view.forward, w.forward_enabled);
    // Each cancel in these walks is answered No, so the wizard never closes.
    EXPECT_FALSE(s.view.closed);
  }
}

TEST(WizardPages, LicencePageLoadsTheTextAndStartsUnticked) {
  ScratchInstall s;
  auto d = s.Description();
  d.Licence = "licence.TXT";
  // The licence is found despite the different letter case in its name, and its byte \xE4 is
  // decoded from Windows-1252 to the letter the expectation shows.
  s.WorkFile("Licence.txt", "Terms \xE4");  // Windows-1252, other letter case
  auto wizard = s.Wizard(d);
  EXPECT_EQ(s.view.licence, "Terms \u00e4");
  // The licence box starts unticked even though the licence text loaded.
  EXPECT_FALSE(s.view.licence_checked);

  ScratchInstall missing;
  auto m = missing.Description();
  m.Licence = "Licence.txt";
  TSetupWizard w(m, missing.Work(), missing.view, missing.env);
  // Without the licence file, PreparePages throws Error.
  EXPECT_THROW(w.PreparePages(), Error);
}

TEST(WizardPages, CancelAsksOnPagesZeroToThreeOnly) {
  struct Case {
    const char* language;
    const char* question;
  };
  // French gets the English question, and German gets its own.
  for (const Case& c : {Case{"English", "Do you want to cancel setup?|English"},
                        Case{"French", "Do you want to cancel setup?|French"},
                        Case{"German", "Wollen Sie das Setup abbrechen?|German"}}) {
    SCOPED_TRACE(c.language);
    ScratchInstall s;
    auto d = s.Description();
    d.Language = c.language;
    auto wizard = s.Wizard(d);
    wizard->CancelButtonClick();
    EXPECT_THAT(s.view.questions, ElementsAre(c.question));
    EXPECT_FALSE(s.view.closed);
    s.view.answer_yes = true;
    // One Forward without a licence reaches page 2. A cancel answered Yes there closes the wizard.
    wizard->ForwardbuttonClick();
    wizard->CancelButtonClick();
    EXPECT_TRUE(s.view.closed);
  }
  // Pages 4 and 5: nothing, not even the question.
  ScratchInstall s;
  auto wizard = s.Wizard(s.Description());
  // Three Forwards without a licence reach the finish page, where the cancel below must do
  // nothing.
  wizard->ForwardbuttonClick();
  wizard->ForwardbuttonClick();
  wizard->ForwardbuttonClick();
  ASSERT_EQ(wizard->CurrentPage(), kFinishPage);
  s.view.answer_yes = true;
  wizard->CancelButtonClick();
  EXPECT_TRUE(s.view.questions.empty());
  EXPECT_FALSE(s.view.closed);
  EXPECT_EQ(wizard->CurrentPage(), kFinishPage);
}

TEST(WizardPages, TextsFollowTheLanguage) {
  struct Case {
    const char* language;
    const char* welcome;  // empty: no texts
  };
  // Spanish and French fall back to the English texts. Matching is case-sensitive: "german" and
  // Italian get no texts at all.
  for (const Case& c : {Case{"English", "Welcome to the Setup Wizard for Demo"},
                        Case{"Spanish", "Welcome to the Setup Wizard for Demo"},
                        Case{"French", "Welcome to the Setup Wizard for Demo"},
                        Case{"German", "Willkommen zum Setup Assistenten f\u00fcr Demo"},
                        Case{"german", ""}, Case{"Italian", ""}}) {
    SCOPED_TRACE(c.language);
    ScratchInstall s;
    auto d = s.Description();
    d.Language = c.language;
    s.Wizard(d);
    if (*c.welcome == 0) {
      EXPECT_FALSE(s.view.texts.has_value());
    } else {
      ASSERT_TRUE(s.view.texts.has_value());
      EXPECT_EQ(s.view.texts->WelcomeHead, c.welcome);
    }
  }
  const auto de = GermanTexts("Demo");
  // The double space after the name is part of the expected German text.
  EXPECT_EQ(de.CopyHead2, "Demo  wird jetzt auf Ihrem Computer installiert. Bitte warten.");
  EXPECT_EQ(de.LaunchProgCheck, "Demo starten.");
  // The German texts widen the destination button by 30, and the English ones leave it as it is.
  EXPECT_EQ(de.DestinationButtonWiden, 30);
  EXPECT_EQ(EnglishTexts("Demo").DestinationButtonWiden, 0);
  EXPECT_EQ(EnglishTexts("Demo").LicenceCheck, "Yes, I accept all the terms of the preceeding licence agreement.");
}

TEST(WizardPages, FinishRowsFollowTheDescription) {
  struct Case {
    bool desktop, launch;
    const char* readme;
    bool dv, rv, lv;
  };
  // Each row is visible and checked together. A blank ReadMe ("" or "  ") hides its row, while any
  // other text such as "r" shows it.
  for (const Case& c : {Case{true, true, "ReadMe.txt", true, true, true}, Case{false, true, "", false, false, true},
                        Case{true, false, "  ", true, false, false}, Case{false, false, "r", false, true, false}}) {
    SetupDescription d;
    d.DesktopIcon = c.desktop;
    d.LaunchProg = c.launch;
    d.ReadMe = c.readme;
    const FinishRows r = TSetupWizard::FinishRowsFor(d);
    EXPECT_EQ(r.DesktopVisible, c.dv);
    EXPECT_EQ(r.DesktopChecked, c.dv);
    EXPECT_EQ(r.ReadMeVisible, c.rv);
    EXPECT_EQ(r.ReadMeChecked, c.rv);
    EXPECT_EQ(r.LaunchVisible, c.lv);
    EXPECT_EQ(r.LaunchChecked, c.lv);
  }
}

TEST(WizardPages, DestinationAndProgramGroupChoices) {
  ScratchInstall s;
  // Only visible subfolders become program groups. The hidden folder and the loose file are not
  // listed.
  s.tmp.Write("applications/Games/x.desktop", "");
  s.tmp.Write("applications/.hidden/x.desktop", "");
  s.tmp.Write("applications/loose.desktop", "");
  auto d = s.Description();
  d.Folder = "Demo Group";
  auto wizard = s.Wizard(d);
  // The default destination is the opt folder plus the program name.
  EXPECT_EQ(s.view.destination, s.tmp.File("opt") + "/Demo");
  EXPECT_THAT(s.view.folder_list, ElementsAre("Games"));
  EXPECT_EQ(s.view.folder_edit, "Demo Group");

  wizard->ForwardbuttonClick();  // page 2
  // nullopt stands for a cancelled chooser, which leaves the destination as it was. The chooser
  // starts at the current destination.
  s.view.chosen = std::nullopt;
  wizard->DestinationButtonClick();
  EXPECT_EQ(s.view.chooser_started_at, s.tmp.File("opt") + "/Demo");
  EXPECT_EQ(wizard->Destination(), s.tmp.File("opt") + "/Demo");
  s.view.chosen = s.tmp.File("elsewhere");
  wizard->DestinationButtonClick();
  EXPECT_EQ(wizard->Destination(), s.tmp.File("elsewhere"));
  EXPECT_EQ(s.view.destination, s.tmp.File("elsewhere"));

  wizard->ForwardbuttonClick();  // page 3
  // Entering page 3 puts the focus somewhere exactly once.
  EXPECT_EQ(s.view.focus_count, 1);
  // Picking a group from the list also fills the edit field.
  wizard->FolderListClick("Games");
  EXPECT_EQ(wizard->Folder(), "Games");
  EXPECT_EQ(s.view.folder_edit, "Games");
  // Typing in the field replaces the chosen group with the text typed.
  wizard->FolderEditChange("Typed New");
  EXPECT_EQ(wizard->Folder(), "Typed New");
}

}  // namespace
}  // namespace ambrelet
