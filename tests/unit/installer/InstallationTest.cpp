// Installing: copying with its progress, the program group and shortcuts,
// the uninstall registration and setup.log.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "WizardTestUtil.h"
#include "installer/DesktopEntry.h"

namespace ambrelet {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using test::ScratchInstall;
namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Walks the wizard from the welcome page through the finish page.
void RunThrough(TSetupWizard& w) {
  while (w.CurrentPage() < kFinishPage && !w.InstallFailed()) {
    const int before = w.CurrentPage();
    w.ForwardbuttonClick();
    if (w.CurrentPage() == before) break;
  }
}

// With no Folder set, no program group or links are made, so the applications folder must not
// appear at all.
TEST(Installation, SetupLogOfTwoFilesWithoutGroupIsExact) {
  ScratchInstall s;
  s.WorkFile("a", "first");
  s.WorkFile("b", "second");
  auto d = s.Description("Tw\u00f6");
  d.Addfile = {"a", "b"};
  auto wizard = s.Wizard(d);
  RunThrough(*wizard);
  ASSERT_EQ(wizard->CurrentPage(), kFinishPage);
  wizard->ForwardbuttonClick();
  EXPECT_TRUE(s.view.closed);

  const std::string dest = s.tmp.File("opt") + "/Demo";
  // Header, NAME and KEY, then entries newest first, each ending in \r\n. The title ö is written
  // as the single Windows-1252 byte \xF6. Files are listed in reverse of Addfile (b before a). The
  // folders Additional, Sounds and Graphics are made even with no file in them. The destination
  // folder, made first, comes last, so reading top-down reaches files before the folders that hold
  // them.
  const std::string expected = "SetupLOG\r\nNAME=Tw\xF6\r\nKEY=Tw\xF6\r\nCOPYFILE=" + dest + "/b\r\nCOPYFILE=" + dest +
                               "/a\r\nDIRECTORY=" + dest + "/Additional\r\nDIRECTORY=" + dest +
                               "/Sounds\r\nDIRECTORY=" + dest + "/Graphics\r\nDIRECTORY=" + dest + "\r\n";
  EXPECT_EQ(ReadAll(dest + "/setup.log"), expected);
  EXPECT_EQ(ReadAll(dest + "/a"), "first");
  EXPECT_EQ(ReadAll(dest + "/b"), "second");
  EXPECT_FALSE(fs::exists(s.tmp.File("applications")));
}

// Progress is the file index times (100 integer-divided by n), with the division done first. n=3
// gives 100/3=33, so 0, 33, 66. n=68 gives 100/68=1, so each index itself. n=150 gives 100/150=0,
// so all zeros.
TEST(Installation, ProgressIsIndexTimesHundredDivN) {
  for (std::size_t n : {3u, 68u, 150u}) {
    SCOPED_TRACE(n);
    ScratchInstall s;
    auto d = s.Description();
    for (std::size_t i = 0; i < n; ++i) {
      const std::string name = "Additional/f" + std::to_string(i);
      s.WorkFile(name);
      d.Addfile.push_back(name);
    }
    auto wizard = s.Wizard(d);
    RunThrough(*wizard);
    // One progress report per copied file, with no extra report at the end.
    ASSERT_EQ(s.view.progress.size(), n);
    // The message names the file as written in Addfile, not its destination path.
    EXPECT_EQ(s.view.messages.front(), "copying Additional/f0");
    if (n == 3) {
      EXPECT_THAT(s.view.progress, ElementsAre(0, 33, 66));
    }
    if (n == 68) {
      for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(s.view.progress[i], static_cast<int>(i));
      EXPECT_EQ(s.view.progress.back(), 67);
    }
    if (n == 150) {
      for (int p : s.view.progress) EXPECT_EQ(p, 0);
    }
  }
}

TEST(Installation, GroupShortcutsDesktopEntryAndUninstallRegistration) {
  ScratchInstall s;
  s.WorkFile("Demo", "#!/bin/sh\n");
  s.WorkFile("Graphics/Skin.bmp");
  s.WorkFile("ReadMe.txt", "read me");
  s.WorkFile("Uninstall");  // unpacked without its run bit
  s.tmp.Write("applications/Existing/keep.desktop", "");
  auto d = s.Description("My Demo");
  // The name is given with a backslash and a different case ("graphics\\skin.BMP"), yet the copy
  // lands as Graphics/Skin.bmp beside the work file it matched.
  d.Addfile = {"Demo", "graphics\\skin.BMP", "ReadMe.txt", "Uninstall"};
  d.Folder = "My Group";
  d.ReadMe = "ReadMe.txt";
  d.DesktopIcon = true;
  d.LaunchProg = true;
  d.Icon = "Graphics/Skin.bmp";
  auto wizard = s.Wizard(d);
  RunThrough(*wizard);
  ASSERT_EQ(wizard->CurrentPage(), kFinishPage) << s.view.failure;
  wizard->ForwardbuttonClick();

  const std::string dest = s.tmp.File("opt") + "/Demo";
  const std::string group = s.tmp.File("applications") + "/My Group";
  const std::string desktop = s.tmp.File("Desktop") + "/My Demo.desktop";
  // Uninstall first, then every file listed before its copy, then the group.
  EXPECT_THAT(wizard->Log().AllEntries(),
              ElementsAre("LINK=" + desktop, "LINK=" + group + "/ReadMe.txt.desktop", "LINK=" + group + "/Uninstall.desktop",
                          "LINK=" + group + "/My Demo.desktop", "DIRECTORY=" + group,
                          "COPYFILE=" + dest + "/ReadMe.txt", "COPYFILE=" + dest + "/Graphics/Skin.bmp",
                          "COPYFILE=" + dest + "/Demo", "DIRECTORY=" + dest + "/Additional",
                          "DIRECTORY=" + dest + "/Sounds", "DIRECTORY=" + dest + "/Graphics",
                          "COPYFILE=" + dest + "/Uninstall", "DIRECTORY=" + dest));
  // Program bits travel with the file.
  struct stat st {};
  ASSERT_EQ(::stat((dest + "/Demo").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  // Uninstall ends up runnable although its work copy had no run bit.
  ASSERT_EQ(::stat((dest + "/Uninstall").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  ASSERT_EQ(::stat((dest + "/ReadMe.txt").c_str(), &st), 0);
  // ReadMe.txt had no run bit and must not gain any.
  EXPECT_EQ(st.st_mode & 0111, 0u);
  const std::string entry = ReadAll(group + "/My Demo.desktop");
  // The program path is quoted in Exec, Path is the installation folder, and the icon is resolved
  // into the destination.
  EXPECT_THAT(entry, HasSubstr("Exec=\"" + dest + "/Demo\"\n"));
  EXPECT_THAT(entry, HasSubstr("Path=" + dest + "\n"));
  EXPECT_THAT(entry, HasSubstr("Icon=" + dest + "/Graphics/Skin.bmp\n"));
  EXPECT_THAT(entry, HasSubstr("Categories=Utility;\n"));
  EXPECT_THAT(ReadAll(group + "/Uninstall.desktop"), HasSubstr("Exec=\"" + dest + "/Uninstall\"\n"));
  // The ReadMe link opens the file through xdg-open, with both words quoted.
  EXPECT_THAT(ReadAll(group + "/ReadMe.txt.desktop"), HasSubstr("Exec=\"xdg-open\" \"" + dest + "/ReadMe.txt\"\n"));
  ASSERT_EQ(::stat(desktop.c_str(), &st), 0);
  // The desktop entry itself is written with mode 0755.
  EXPECT_EQ(st.st_mode & 0777, 0755u);

  // The registration is keyed by the title, not by the destination folder name.
  EXPECT_EQ((s.registry.values[{"My Demo", "DisplayName"}]), "My Demo");
  EXPECT_EQ((s.registry.values[{"My Demo", "UninstallString"}]), dest + "/Uninstall");
  // ReadMe and LaunchProg were set, so finishing opens the ReadMe once and starts the program
  // once, in the installation folder.
  EXPECT_THAT(s.shell.opened, ElementsAre(dest + "/ReadMe.txt"));
  ASSERT_EQ(s.shell.launched.size(), 1u);
  EXPECT_EQ(s.shell.launched[0].program, dest + "/Demo");
  EXPECT_EQ(s.shell.launched[0].working_dir, dest);
  EXPECT_TRUE(s.view.closed);
}

// A group folder that already holds another entry is used as it is. It gets no DIRECTORY line, so
// Uninstall has no entry telling it to remove a folder others share.
TEST(Installation, ExistingGroupIsUsedAndNotLogged) {
  ScratchInstall s;
  s.tmp.Write("applications/Games/x.desktop", "");
  auto d = s.Description();
  d.Folder = "Games";
  auto wizard = s.Wizard(d);
  RunThrough(*wizard);
  ASSERT_EQ(wizard->CurrentPage(), kFinishPage);
  for (const auto& e : wizard->Log().AllEntries()) EXPECT_NE(e, "DIRECTORY=" + s.tmp.File("applications") + "/Games");
  // With no desktop entry and no ReadMe, the first entry listed is the group's Uninstall link.
  EXPECT_EQ(wizard->Log().Entries().front(), "LINK=" + s.tmp.File("applications") + "/Games/Uninstall.desktop");
}

TEST(Installation, CopyFailureStopsNamingTheFileAndKeepsALog) {
  ScratchInstall s;
  s.WorkFile("a");
  auto d = s.Description();
  d.Addfile = {"a", "missing.dat", "c"};
  d.Folder = "Group";
  auto wizard = s.Wizard(d);
  RunThrough(*wizard);
  EXPECT_TRUE(wizard->InstallFailed());
  // Failure keeps the wizard on the copy page. Back stays usable and Forward is disabled.
  EXPECT_EQ(wizard->CurrentPage(), kCopyPage);
  EXPECT_THAT(s.view.failure, HasSubstr("missing.dat"));
  // failure_heads holds heads joined by '|'; the first is the English head.
  EXPECT_EQ(s.view.failure_heads.substr(0, s.view.failure_heads.find('|')), "Setup Failed");
  EXPECT_TRUE(s.view.back);
  EXPECT_FALSE(s.view.forward);
  const std::string dest = s.tmp.File("opt") + "/Demo";
  // Every file was listed before copying began; the ones never made are
  // simply gone for Uninstall.
  EXPECT_EQ(ReadAll(dest + "/setup.log"), "SetupLOG\r\nNAME=Demo\r\nKEY=Demo\r\nCOPYFILE=" + dest + "/c\r\nCOPYFILE=" +
                                              dest + "/missing.dat\r\nCOPYFILE=" + dest +
                                              "/a\r\nDIRECTORY=" + dest + "/Additional\r\nDIRECTORY=" + dest +
                                              "/Sounds\r\nDIRECTORY=" + dest + "/Graphics\r\nDIRECTORY=" + dest + "\r\n");
  // The group is made only after copying, so a copy failure leaves no applications folder.
  EXPECT_FALSE(fs::exists(s.tmp.File("applications")));
  // Registration happens before copying, so even this half-made installation has its Uninstall
  // entry.
  EXPECT_EQ((s.registry.values[{"Demo", "UninstallString"}]), dest + "/Uninstall");
  // No temporary copies stay behind.
  for (const auto& e : fs::directory_iterator(dest)) EXPECT_THAT(e.path().filename().string(), ::testing::Not(HasSubstr(".tmp-")));
  wizard->CancelButtonClick();
  EXPECT_TRUE(s.view.closed);
  // Cancel after a failure closes without asking any question.
  EXPECT_TRUE(s.view.questions.empty());
}

TEST(Installation, CopyingWaitsForTheRestOfThePayloadAndStopsWhenItFailed) {
  {
    // The program arrives only while installing waits.
    ScratchInstall s;
    auto d = s.Description();
    d.Addfile = {"Demo"};
    // AwaitPayload runs before the copy starts: a file created inside it is still found and
    // copied.
    s.env.AwaitPayload = [&] { s.WorkFile("Demo", "unpacked late"); };
    auto wizard = s.Wizard(d);
    RunThrough(*wizard);
    ASSERT_EQ(wizard->CurrentPage(), kFinishPage) << s.view.failure;
    EXPECT_EQ(ReadAll(s.tmp.File("opt") + "/Demo/Demo"), "unpacked late");
  }
  ScratchInstall s;
  s.WorkFile("Demo");
  auto d = s.Description();
  d.Addfile = {"Demo"};
  // A throw from AwaitPayload fails the install before the destination folder or the registration
  // exists.
  s.env.AwaitPayload = [] { throw Error("Data.Wex: File (2) is corrupt"); };
  auto wizard = s.Wizard(d);
  RunThrough(*wizard);
  EXPECT_TRUE(wizard->InstallFailed());
  EXPECT_THAT(s.view.failure, HasSubstr("Data.Wex: File (2) is corrupt"));
  EXPECT_FALSE(fs::exists(s.tmp.File("opt")));
  EXPECT_TRUE(s.registry.values.empty());
}

TEST(Installation, DesktopEntryFailureStillWritesTheLogAndRegisters) {
  ScratchInstall s;
  // A plain file named Desktop makes the desktop folder impossible to use.
  s.tmp.Write("Desktop", "a file where the desktop folder should be");
  auto d = s.Description();
  d.DesktopIcon = true;
  auto wizard = s.Wizard(d);
  RunThrough(*wizard);
  ASSERT_EQ(wizard->CurrentPage(), kFinishPage);
  wizard->ForwardbuttonClick();
  // The desktop failure shows one box naming the desktop path, but the wizard still finishes.
  ASSERT_EQ(s.view.boxes.size(), 1u);
  EXPECT_THAT(s.view.boxes[0], HasSubstr(s.tmp.File("Desktop")));
  const std::string dest = s.tmp.File("opt") + "/Demo";
  // The entry was listed before it was tried; Uninstall finds it gone.
  EXPECT_THAT(ReadAll(dest + "/setup.log"),
              ::testing::StartsWith("SetupLOG\r\nNAME=Demo\r\nKEY=Demo\r\nLINK=" + s.tmp.File("Desktop") +
                                    "/Demo.desktop\r\nDIRECTORY="));
  EXPECT_EQ((s.registry.values[{"Demo", "UninstallString"}]), dest + "/Uninstall");
  EXPECT_TRUE(s.view.closed);
}

TEST(Installation, GroupNameThatLeavesItsFolderIsRefusedBeforeAnythingIsWritten) {
  // A slash anywhere, or a name of "..", would place the group outside the applications folder.
  for (const char* group : {"../../escape", "a/b", ".."}) {
    SCOPED_TRACE(group);
    ScratchInstall s;
    s.WorkFile("a");
    auto d = s.Description();
    d.Addfile = {"a"};
    auto wizard = s.Wizard(d);
    wizard->ForwardbuttonClick();
    // Two Forward clicks from the welcome page reach the folder page.
    wizard->ForwardbuttonClick();
    wizard->FolderEditChange(group);
    wizard->ForwardbuttonClick();
    // The refusal keeps the wizard on the folder page and shows one box quoting the name.
    EXPECT_EQ(wizard->CurrentPage(), kFolderPage);
    ASSERT_EQ(s.view.boxes.size(), 1u);
    EXPECT_THAT(s.view.boxes[0], HasSubstr(group));
    EXPECT_FALSE(fs::exists(s.tmp.File("opt")));
    // The core refuses it on its own too.
    TSetupLogBook log;
    // InstallFiles refuses the same name without the wizard, throwing InstallError before it makes
    // the destination.
    EXPECT_THROW(InstallFiles(d, s.Work(), {s.tmp.File("opt/x"), group}, s.env, log, nullptr), InstallError);
    EXPECT_FALSE(fs::exists(s.tmp.File("opt")));
  }
}

TEST(DesktopEntry, ExecArgumentsAreQuotedAndEscaped) {
  EXPECT_EQ(QuoteExecArgument("/opt/My App/run"), "\"/opt/My App/run\"");
  // Quoting wraps the argument in double quotes and puts a backslash before each ", `, $ and \. It
  // doubles each %. So a"b`c$d\e%f becomes "a\"b\`c\$d\\e%%f".
  EXPECT_EQ(QuoteExecArgument("a\"b`c$d\\e%f"), "\"a\\\"b\\`c\\$d\\\\e%%f\"");
  Shortcut s;
  s.Name = "Back\\slash";
  s.Target = "/x\\y";
  const std::string text = DesktopEntryText(s);
  // As a string value, each backslash in the Name is doubled.
  EXPECT_THAT(text, HasSubstr("Name=Back\\\\slash\n"));
  // Quoted, then escaped once more as a string value.
  EXPECT_THAT(text, HasSubstr("Exec=\"/x\\\\\\\\y\"\n"));
  // A shortcut with no working folder gets no Path line.
  EXPECT_THAT(text, ::testing::Not(HasSubstr("Path=")));
}

}  // namespace
}  // namespace ambrelet
