// Installing as real users meet it: names Windows-1252 lacks, a Setup
// killed at any moment, debris of a killed copy, a folder that cannot be
// made, installing twice, a linked group folder. At every moment what
// exists must be removable by Uninstall.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "WizardTestUtil.h"
#include "installer/DesktopEntry.h"
#include "installer/SetupLogReader.h"
#include "installer/TUninstaller.h"

namespace ambrelet {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using test::ScratchInstall;
namespace fs = std::filesystem;

// Everything below folder, as relative paths.
std::vector<std::string> Tree(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
    names.push_back(fs::relative(it->path(), folder).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A description with a program, a picture, Uninstall and a group.
SetupDescription Demo(ScratchInstall& s, const std::string& title = "Demo") {
  s.WorkFile("Demo", "#!/bin/sh\n");
  s.WorkFile("Graphics/skin.bmp", "BM");
  s.WorkFile("pages/index.htm", "<p>");
  s.WorkFile("Uninstall", "uninstall");
  auto d = s.Description(title);
  d.Addfile = {"Demo", "Graphics\\skin.bmp", "pages\\index.htm", "Uninstall"};
  d.Folder = "Group";
  d.DesktopIcon = true;
  return d;
}

void Forward(TSetupWizard& w, int until) {
  while (w.CurrentPage() < until && !w.InstallFailed()) {
    const int before = w.CurrentPage();
    w.ForwardbuttonClick();
    if (w.CurrentPage() == before) break;
  }
}

// What Uninstall would do now, from the folder's log.
UninstallReport UninstallNow(ScratchInstall& s, const std::string& dest) {
  TUninstaller u({dest, s.env.ProgramsFolder, s.env.DesktopFolder}, s.registry);
  u.Load();
  return u.Run();
}

// Only the folders everybody has may stay: the scratch's own top.
void ExpectNothingLeft(ScratchInstall& s, const std::string& dest) {
  EXPECT_FALSE(fs::exists(dest)) << testing::PrintToString(Tree(dest));
  EXPECT_THAT(Tree(s.tmp.File("applications")), testing::IsEmpty());
  EXPECT_THAT(Tree(s.tmp.File("Desktop")), testing::IsEmpty());
  EXPECT_TRUE(s.registry.values.empty());
}

TEST(InstallRecovery, AHomeWithCyrillicLettersInstallsLogsAndUninstalls) {
  ScratchInstall s;
  const std::string home = s.tmp.File("\u041f\u043e\u043b\u044c\u0437\u043e\u0432\u0430\u0442\u0435\u043b\u044c");
  s.shell.program_files = home + "/.local/opt/";
  s.env.ProgramsFolder = home + "/.local/share/applications";
  s.env.DesktopFolder = home + "/\u0420\u0430\u0431\u043e\u0447\u0438\u0439 \u0441\u0442\u043e\u043b";
  auto d = Demo(s, "\u0414\u0435\u043c\u043e \u03a9");
  auto w = s.Wizard(d);
  Forward(*w, kFinishPage);
  ASSERT_EQ(w->CurrentPage(), kFinishPage) << s.view.failure;
  w->ForwardbuttonClick();
  EXPECT_TRUE(s.view.boxes.empty()) << s.view.boxes.at(0);
  EXPECT_TRUE(w->Finished());
  const std::string dest = home + "/.local/opt/Demo";
  const SetupLog log = ReadSetupLog(dest + "/setup.log");
  EXPECT_EQ(log.key, d.AmbreletTitle);
  EXPECT_EQ(log.entries.front().path, s.env.DesktopFolder + "/" + d.AmbreletTitle + ".desktop");
  TUninstaller u({dest, s.env.ProgramsFolder, s.env.DesktopFolder}, s.registry);
  u.Load();
  EXPECT_TRUE(u.Run().Complete());
  EXPECT_FALSE(fs::exists(dest));
  EXPECT_THAT(Tree(s.env.ProgramsFolder), testing::IsEmpty());
  EXPECT_THAT(Tree(s.env.DesktopFolder), testing::IsEmpty());
  EXPECT_TRUE(s.registry.values.empty());
}

// Killed on the finish page (a logout): everything is made and already
// listed, with the uninstall entry; Uninstall removes all of it.
TEST(InstallRecovery, AKillOnTheLastPageLeavesAnUninstallableInstallation) {
  ScratchInstall s;
  auto w = s.Wizard(Demo(s));
  Forward(*w, kFinishPage);
  ASSERT_EQ(w->CurrentPage(), kFinishPage) << s.view.failure;
  const std::string dest = s.tmp.File("opt") + "/Demo";
  EXPECT_EQ((s.registry.values[{"Demo", "UninstallString"}]), dest + "/Uninstall");
  const SetupLog log = ReadSetupLog(dest + "/setup.log");
  EXPECT_EQ(log.entries.size(), w->Log().AllEntries().size());
  EXPECT_FALSE(w->Finished());
  EXPECT_TRUE(UninstallNow(s, dest).Complete());
  ExpectNothingLeft(s, dest);
}

// Killed while copying: temporaries beside the files. The next Setup
// removes them (and only them); so does Uninstall when no Setup comes.
TEST(InstallRecovery, CopyDebrisGoesWithTheNextSetupOrUninstall) {
  for (const bool then_setup : {true, false}) {
    SCOPED_TRACE(then_setup ? "a second Setup" : "Uninstall");
    ScratchInstall s;
    auto d = Demo(s);
    const std::string dest = s.tmp.File("opt") + "/Demo";
    {
      // A first run that got as far as listing the files.
      auto w = s.Wizard(d);
      Forward(*w, kFinishPage);
      ASSERT_EQ(w->CurrentPage(), kFinishPage);
    }
    s.tmp.Write("opt/Demo/Demo.tmp-a1B2c3", "half a program");
    s.tmp.Write("opt/Demo/pages/index.htm.tmp-ZZ9zz9", "half a page");
    s.tmp.Write("opt/Demo/pages/notes.tmp-abcdef", "the user's");
    s.tmp.Write("opt/Demo/Demo.tmp-toolong1", "the user's too");
    if (then_setup) {
      s.view = {};
      auto again = s.Wizard(d);
      Forward(*again, kFinishPage);
      ASSERT_EQ(again->CurrentPage(), kFinishPage);
      EXPECT_THAT(Tree(dest), Not(testing::Contains("Demo.tmp-a1B2c3")));
      EXPECT_THAT(Tree(dest), Not(testing::Contains("pages/index.htm.tmp-ZZ9zz9")));
    }
    const UninstallReport report = UninstallNow(s, dest);
    // The user's files stay, and with them their folders.
    EXPECT_THAT(Tree(dest), testing::ElementsAre("Demo.tmp-toolong1", "pages", "pages/notes.tmp-abcdef"));
    EXPECT_TRUE(report.Complete());
  }
}

// The first reason, in the wizard's language, and Back to another folder,
// the failed attempt removed again.
TEST(InstallRecovery, AFolderThatCannotBeMadeTellsWhyAndLetsTheUserGoBack) {
  ScratchInstall s;
  auto d = Demo(s);
  d.Language = "German";
  s.registry.values[{"Other", "UninstallString"}] = "/opt/Other/Uninstall";
  auto w = s.Wizard(d);
  Forward(*w, kDestinationPage);
  // Made by nobody: /sys refuses new folders (EPERM or EROFS), and the
  // folders below then only find their parent missing.
  s.view.chosen = "/sys/ambrelet-test/Demo";
  w->DestinationButtonClick();
  Forward(*w, kFinishPage);
  ASSERT_TRUE(w->InstallFailed());
  EXPECT_THAT(s.view.failure, HasSubstr("Der Ordner /sys/ambrelet-test"));
  EXPECT_THAT(s.view.failure, Not(HasSubstr("No such file")));
  EXPECT_THAT(s.view.failure_heads, HasSubstr("Setup fehlgeschlagen|"));
  EXPECT_TRUE(s.view.back);

  // Back: the destination page; another folder installs.
  w->BackbuttonClick();
  EXPECT_EQ(w->CurrentPage(), kDestinationPage);
  EXPECT_TRUE(s.view.forward);
  s.view.chosen = s.tmp.File("elsewhere/Demo");
  w->DestinationButtonClick();
  Forward(*w, kFinishPage);
  ASSERT_EQ(w->CurrentPage(), kFinishPage) << s.view.failure;
  EXPECT_TRUE(fs::exists(s.tmp.File("elsewhere/Demo/setup.log")));
}

TEST(InstallRecovery, BackAfterAFailedCopyRemovesWhatTheAttemptMade) {
  ScratchInstall s;
  auto d = Demo(s);
  d.Addfile.push_back("missing.dat");
  auto w = s.Wizard(d);
  Forward(*w, kFinishPage);
  ASSERT_TRUE(w->InstallFailed());
  const std::string dest = s.tmp.File("opt") + "/Demo";
  ASSERT_TRUE(fs::exists(dest + "/Uninstall"));
  w->BackbuttonClick();
  EXPECT_EQ(w->CurrentPage(), kDestinationPage);
  EXPECT_FALSE(w->InstallFailed());
  ExpectNothingLeft(s, dest);
}

TEST(InstallRecovery, TheGroupNameRefusalSpeaksTheWizardsLanguage) {
  ScratchInstall s;
  auto d = Demo(s);
  d.Language = "German";
  auto w = s.Wizard(d);
  Forward(*w, kFolderPage);
  w->FolderEditChange("a/b");
  w->ForwardbuttonClick();
  ASSERT_EQ(s.view.boxes.size(), 1u);
  EXPECT_THAT(s.view.boxes[0], HasSubstr("Der Programmordner \"a/b\""));
}

// The group folder an earlier installation made stays listed, so the
// second installation's Uninstall removes it too.
TEST(InstallRecovery, InstallingTwiceKeepsTheGroupFolderInTheLog) {
  ScratchInstall s;
  auto d = Demo(s);
  const std::string dest = s.tmp.File("opt") + "/Demo";
  for (int run = 0; run < 2; ++run) {
    s.view = {};
    auto w = s.Wizard(d);
    Forward(*w, kFinishPage);
    ASSERT_EQ(w->CurrentPage(), kFinishPage) << s.view.failure;
    s.view.desktop = run == 0;  // the desktop entry only the first time
    w->ForwardbuttonClick();
    EXPECT_TRUE(w->Finished());
  }
  const SetupLog log = ReadSetupLog(dest + "/setup.log");
  std::vector<std::string> paths;
  for (const auto& e : log.entries) paths.push_back(e.path);
  EXPECT_THAT(paths, testing::Contains(s.env.ProgramsFolder + "/Group"));
  EXPECT_THAT(paths, testing::Contains(s.env.DesktopFolder + "/Demo.desktop"));
  EXPECT_EQ(std::count(paths.begin(), paths.end(), dest + "/Demo"), 1);
  EXPECT_TRUE(UninstallNow(s, dest).Complete());
  ExpectNothingLeft(s, dest);
}

// A group folder that is a link is not written through.
TEST(InstallRecovery, ALinkedGroupFolderIsRefusedBeforeAnythingIsWritten) {
  ScratchInstall s;
  auto d = Demo(s);
  fs::create_directories(s.tmp.File("victim"));
  fs::create_directories(s.env.ProgramsFolder);
  fs::create_directory_symlink(s.tmp.File("victim"), s.env.ProgramsFolder + "/Group");
  auto w = s.Wizard(d);
  Forward(*w, kFinishPage);
  ASSERT_TRUE(w->InstallFailed());
  EXPECT_THAT(s.view.failure, HasSubstr("symbolic link"));
  EXPECT_THAT(Tree(s.tmp.File("victim")), testing::IsEmpty());
  EXPECT_FALSE(fs::exists(s.tmp.File("opt")));
}

// The program group as a submenu: a merged menu file and its .directory
// entry, removed again by Uninstall; another application's are not.
TEST(InstallRecovery, TheGroupIsASubmenuThatUninstallRemoves) {
  ScratchInstall s;
  s.env.MenuMergeFolder = s.tmp.File("menus/applications-merged");
  s.env.DirectoryEntriesFolder = s.tmp.File("desktop-directories");
  s.tmp.Write("menus/applications-merged/ambrelet-Other.menu", MenuOwnerLine("/opt/Other") + "\n");
  auto w = s.Wizard(Demo(s));
  Forward(*w, kFinishPage);
  ASSERT_EQ(w->CurrentPage(), kFinishPage) << s.view.failure;
  const std::string dest = s.tmp.File("opt") + "/Demo";
  std::ifstream in(s.env.MenuMergeFolder + "/ambrelet-Demo.menu");
  std::stringstream menu;
  menu << in.rdbuf();
  EXPECT_THAT(menu.str(), HasSubstr("<Name>Group</Name>"));
  EXPECT_THAT(menu.str(), HasSubstr("<Filename>Group-Demo.desktop</Filename>"));
  EXPECT_THAT(menu.str(), HasSubstr("<Filename>Group-Uninstall.desktop</Filename>"));
  EXPECT_THAT(menu.str(), HasSubstr("<Directory>ambrelet-Demo.directory</Directory>"));
  EXPECT_TRUE(fs::exists(s.env.DirectoryEntriesFolder + "/ambrelet-Demo.directory"));

  // A log that also names the other application's menu file.
  TSetupLogBook hostile = w->Log();
  hostile.LogLink(s.env.MenuMergeFolder + "/ambrelet-Other.menu");
  hostile.SaveLog();
  TUninstaller u({dest, s.env.ProgramsFolder, s.env.DesktopFolder, s.env.MenuMergeFolder, s.env.DirectoryEntriesFolder},
                 s.registry);
  u.Load();
  u.Run();
  EXPECT_THAT(Tree(s.env.MenuMergeFolder), testing::ElementsAre("ambrelet-Other.menu"));
  EXPECT_THAT(Tree(s.env.DirectoryEntriesFolder), testing::IsEmpty());
  EXPECT_FALSE(fs::exists(dest));
}

// A folder deleted by hand: --forget clears the entries that point into it.
TEST(InstallRecovery, ForgettingADeletedFolderClearsItsEntries) {
  ScratchInstall s;
  s.env.MenuMergeFolder = s.tmp.File("menus");
  s.env.DirectoryEntriesFolder = s.tmp.File("directories");
  s.tmp.Write("applications/Shared/Other.desktop", "[Desktop Entry]\nExec=\"/opt/Other/run\"\n");
  auto d = Demo(s);
  auto w = s.Wizard(d);
  Forward(*w, kFinishPage);
  w->ForwardbuttonClick();
  ASSERT_TRUE(w->Finished());
  const std::string dest = s.tmp.File("opt") + "/Demo";
  const UninstallPlaces places{dest, s.env.ProgramsFolder, s.env.DesktopFolder, s.env.MenuMergeFolder,
                               s.env.DirectoryEntriesFolder};
  EXPECT_THROW(ForgetInstallation("Demo", places, s.registry), Error);  // still installed
  fs::remove_all(dest);
  EXPECT_TRUE(ForgetInstallation("Demo", places, s.registry).Complete());
  EXPECT_THAT(Tree(s.env.ProgramsFolder), testing::ElementsAre("Shared", "Shared/Other.desktop"));
  EXPECT_THAT(Tree(s.env.DesktopFolder), testing::IsEmpty());
  EXPECT_THAT(Tree(s.env.MenuMergeFolder), testing::IsEmpty());
  EXPECT_THAT(Tree(s.env.DirectoryEntriesFolder), testing::IsEmpty());
  EXPECT_TRUE(s.registry.values.empty());
}

TEST(InstallRecovery, OnlyAFinishedInstallationCountsAsDone) {
  ScratchInstall s;
  auto d = Demo(s);
  auto w = s.Wizard(d);
  s.view.answer_yes = true;
  w->CancelButtonClick();
  EXPECT_TRUE(s.view.closed);
  EXPECT_FALSE(w->Finished());
}

}  // namespace
}  // namespace ambrelet
