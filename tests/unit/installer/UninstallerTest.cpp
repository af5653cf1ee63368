// Uninstalling in a scratch home: what the log names and the installation
// owns goes; the user's files, other applications and anything a tampered
// log points at stay byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "UninstallTestSupport.h"
#include "installer/UninstallTexts.h"
#include "base/Errors.h"

namespace ambrelet::uninstall_test {
namespace {

using Outcome = UninstallStep::Outcome;
using Why = UninstallStep::Why;

// Returns the first step whose path equals what exactly, or nullptr. Callers that dereference the
// result directly assume the step is present.
const UninstallStep* StepFor(const UninstallReport& report, const std::string& what) {
  for (const UninstallStep& step : report.steps) {
    if (step.what == what) return &step;
  }
  return nullptr;
}

TEST(Uninstaller, RemovesEverythingTheLogNamesAndOnlyThatUninstallEntry) {
  // The second title needs every quoting rule of a desktop entry's Exec.
  for (const std::string title : {"Demo Tour", "50% \"Off\" $Tour`s \u00e9t\u00e9"}) {
    // The second title carries '%', '"', '$' and '`', so the menu entries written with Quoted must
    // still be recognized as this installation's own.
    SCOPED_TRACE(title);
    InstalledAmbrelet app(title);
    app.WriteLog();
    const Snapshot others_before = Snap(app.home + "/Documents");
    const std::string other_app = app.home + "/.local/opt/Other App";

    const UninstallReport report = app.Uninstall();

    EXPECT_TRUE(report.Complete()) << FormatReport(report, "English", app.title);
    EXPECT_FALSE(fs::exists(app.inst));  // the empty Graphics/buttons too, which the log does not list
    EXPECT_FALSE(fs::exists(app.group));
    EXPECT_FALSE(fs::exists(app.desktop + "/" + title + ".desktop"));
    // Every logged item existed, so no step may be AlreadyGone, Skipped or Kept.
    for (const UninstallStep& step : report.steps) {
      EXPECT_EQ(step.outcome, Outcome::Removed) << step.what;
    }
    // Only this title's section goes. The two other sections stay in their order, with their
    // values unchanged.
    EXPECT_EQ(app.registry.Sections(), (std::vector<std::string>{"Other App", "Zebra"}));
    EXPECT_EQ(app.registry.Read("Other App", "UninstallString"), other_app + "/Uninstall");
    EXPECT_EQ(Snap(app.home + "/Documents"), others_before);
    EXPECT_TRUE(fs::exists(app.apps + "/Other App/Other App.desktop"));
    EXPECT_TRUE(fs::exists(app.desktop + "/Other App.desktop"));
    EXPECT_TRUE(fs::exists(other_app + "/Uninstall"));
    // The English report must open with the quoted title line, with nothing before it.
    EXPECT_EQ(FormatReport(report, "English", app.title).rfind("\"" + title + "\" was removed.\n", 0), 0u);
  }
}

TEST(Uninstaller, AFolderWithTheUsersOwnFilesIsKeptAndNamed) {
  InstalledAmbrelet app;
  app.WriteLog();
  // The installation's own section carries the language, which Load picks up before anything is
  // removed.
  app.registry.Write(app.title, "Language", "German");
  InstalledAmbrelet::Put(app.inst + "/Graphics/my-notes.txt", "mine");

  TUninstaller uninstaller(app.Places(), app.registry);
  uninstaller.Load();
  EXPECT_EQ(uninstaller.Language(), "German");
  const UninstallReport report = uninstaller.Run();

  EXPECT_EQ(ReadBytes(app.inst + "/Graphics/my-notes.txt"), "mine");
  // Apart from the user's file, only the Graphics folder that holds it remains below the installed
  // folder.
  EXPECT_EQ(Snap(app.inst), (Snapshot{{app.inst + "/Graphics", "folder"},
                                      {app.inst + "/Graphics/my-notes.txt", "file:mine"}}));
  const UninstallStep* graphics = StepFor(report, app.inst + "/Graphics");
  ASSERT_NE(graphics, nullptr);
  EXPECT_EQ(graphics->outcome, Outcome::Kept);
  EXPECT_EQ(graphics->why, Why::HoldsOtherFiles);
  // detail gives the foreign file by its name inside the kept folder.
  EXPECT_EQ(graphics->detail, "my-notes.txt");
  // Keeping the user's files is a finished uninstall: the entry is gone.
  EXPECT_TRUE(report.Complete());
  EXPECT_EQ(app.registry.Sections(), (std::vector<std::string>{"Other App", "Zebra"}));
  const std::string german = FormatReport(report, "German", app.title);
  // In the German report a kept folder reads as its path, the reason, then the foreign names.
  EXPECT_NE(german.find(app.inst + "/Graphics: enthält Dateien, die nicht installiert wurden: my-notes.txt"),
            std::string::npos)
      << german;
  EXPECT_NE(german.find("\"Demo Tour\" wurde entfernt."), std::string::npos) << german;
}

TEST(Uninstaller, InAProgramGroupSharedWithAnotherApplicationOnlyItsOwnEntriesGo) {
  InstalledAmbrelet app;
  app.WriteLog();
  // Installed later into the same group: its own entry, and an uninstall
  // shortcut of the same name that replaced this one's.
  const std::string other_entry = DesktopEntry("Other App", Quoted(app.home + "/.local/opt/Other App/Other App"));
  const std::string other_uninstall = DesktopEntry("Uninstall", Quoted(app.home + "/.local/opt/Other App/Uninstall"));
  // A file the log never named stays in the shared group.
  InstalledAmbrelet::Put(app.group + "/Other App.desktop", other_entry);
  // Overwrites the Uninstall.desktop the log names, so the file at that path is no longer this
  // installation's.
  InstalledAmbrelet::Put(app.group + "/Uninstall.desktop", other_uninstall);

  const UninstallReport report = app.Uninstall();

  EXPECT_EQ(Snap(app.group), (Snapshot{{app.group + "/Other App.desktop", "file:" + other_entry},
                                       {app.group + "/Uninstall.desktop", "file:" + other_uninstall}}));
  // The replaced shortcut is left in place with OtherInstallation as the reason, not removed.
  EXPECT_EQ(StepFor(report, app.group + "/Uninstall.desktop")->why, Why::OtherInstallation);
  EXPECT_EQ(StepFor(report, app.group)->outcome, Outcome::Kept);
  // The kept group lists its remaining files, separated by ", ".
  EXPECT_EQ(StepFor(report, app.group)->detail, "Other App.desktop, Uninstall.desktop");
  EXPECT_FALSE(fs::exists(app.inst));
  // A group kept for another application still counts as a finished uninstall.
  EXPECT_TRUE(report.Complete()) << FormatReport(report, "English", app.title);
}

TEST(Uninstaller, RunningAgainOrAfterFilesWereDeletedByHandIsHarmless) {
  InstalledAmbrelet app;
  app.WriteLog();
  const std::string log = ReadBytes(app.inst + "/setup.log");
  fs::remove(app.inst + "/Graphics/skin.bmp");
  fs::remove(app.desktop + "/Demo Tour.desktop");

  const UninstallReport first = app.Uninstall();
  EXPECT_TRUE(first.Complete());
  // Items removed by hand are reported as AlreadyGone, and the uninstall still counts as complete.
  EXPECT_EQ(StepFor(first, app.inst + "/Graphics/skin.bmp")->outcome, Outcome::AlreadyGone);
  EXPECT_EQ(StepFor(first, app.desktop + "/Demo Tour.desktop")->outcome, Outcome::AlreadyGone);
  EXPECT_FALSE(fs::exists(app.inst));

  // Without its log there is nothing to go by: refused, naming the file.
  TUninstaller without_log(app.Places(), app.registry);
  try {
    without_log.Load();
    ADD_FAILURE() << "a missing log was accepted";
  } catch (const Error& e) {
    // Load refuses a missing setup.log with an error that names its full path.
    EXPECT_NE(std::string(e.what()).find(app.inst + "/setup.log"), std::string::npos) << e.what();
  }

  // The same log once more: everything is already gone and it says so.
  const Snapshot home_before = Snap(app.home);
  InstalledAmbrelet::Put(app.inst + "/setup.log", log);
  const UninstallReport second = app.Uninstall();
  // The restored log and the folder Put recreated exist, so only they are removed. Every other
  // step finds its item gone.
  for (const UninstallStep& step : second.steps) {
    if (step.what != app.inst + "/setup.log" && step.what != app.inst) {
      EXPECT_EQ(step.outcome, Outcome::AlreadyGone) << step.what;
    }
  }
  EXPECT_EQ(Snap(app.home), home_before);
  EXPECT_NE(FormatReport(second, "English", app.title).find("Already gone before"), std::string::npos);
}

TEST(Uninstaller, WhenSomethingCannotBeRemovedTheLogAndEntryStayForASecondRun) {
  InstalledAmbrelet app;
  // A name longer than any file system allows cannot be looked up, even by
  // root.
  app.entries.insert(app.entries.begin(), "COPYFILE=" + app.inst + "/" + std::string(300, 'x'));
  app.WriteLog();

  const UninstallReport report = app.Uninstall();

  EXPECT_FALSE(report.Complete());
  EXPECT_EQ(StepFor(report, app.inst + "/" + std::string(300, 'x'))->outcome, Outcome::Failed);
  // While a step has failed, the log, the uninstaller and the uninstall entry are kept for a
  // second run. Other files, such as Config.WEX, are still removed.
  EXPECT_TRUE(fs::exists(app.inst + "/setup.log"));
  EXPECT_TRUE(fs::exists(app.inst + "/Uninstall"));
  EXPECT_TRUE(app.registry.Read(app.title, "UninstallString").has_value());
  EXPECT_FALSE(fs::exists(app.inst + "/Config.WEX"));
}

// A tampered log: each case changes the log (and may plant something in
// the installed folder); every byte outside what the installation owns
// stays as it was.
struct Tampering {
  // refused defaults to false: the log loads, and the tampering must show up as a Skipped step.
  Tampering(const char* name, std::function<void(InstalledAmbrelet&)> tamper, bool refused = false)
      : name(name), tamper(std::move(tamper)), refused(refused) {}
  const char* name;
  std::function<void(InstalledAmbrelet&)> tamper;
  bool refused;  // the log is refused as a whole
};

class TamperedLog : public ::testing::TestWithParam<Tampering> {};

TEST_P(TamperedLog, LeavesEveryVictimByteAsItWas) {
  InstalledAmbrelet app;
  // The tampering runs before any snapshot, so anything it plants is part of the baseline that
  // must survive.
  GetParam().tamper(app);
  const Snapshot victim = Snap(app.victim);
  const Snapshot documents = Snap(app.home + "/Documents");
  const Snapshot others = Snap(app.home + "/.local/opt/Other App");
  // The menu and the desktop apart from this installation's own entries.
  auto others_in = [&](const std::string& folder) {
    Snapshot snap = Snap(folder);
    std::erase_if(snap, [&](const auto& e) {
      return e.first.rfind(app.group, 0) == 0 || e.first == app.desktop + "/" + app.title + ".desktop";
    });
    return snap;
  };
  const Snapshot menu = others_in(app.apps);
  const Snapshot desktop = others_in(app.desktop);
  // The whole scratch folder is compared only for refused logs, where nothing at all may change.
  const Snapshot everything = Snap(app.scratch.Path());
  const std::string ini = ReadBytes(app.ini);

  TUninstaller uninstaller(app.Places(), app.registry);
  if (GetParam().refused) {
    EXPECT_THROW(uninstaller.Load(), Error);
    EXPECT_EQ(Snap(app.scratch.Path()), everything);
    EXPECT_EQ(ReadBytes(app.ini), ini);
    return;
  }
  uninstaller.Load();
  const UninstallReport report = uninstaller.Run();

  // The run must both spare the targets and report at least one Skipped step.
  EXPECT_TRUE(std::any_of(report.steps.begin(), report.steps.end(),
                          [](const UninstallStep& s) { return s.outcome == Outcome::Skipped; }))
      << "the tampering went unreported";
  EXPECT_EQ(Snap(app.victim), victim);
  EXPECT_EQ(Snap(app.home + "/Documents"), documents);
  EXPECT_EQ(Snap(app.home + "/.local/opt/Other App"), others);
  EXPECT_EQ(others_in(app.apps), menu);
  EXPECT_EQ(others_in(app.desktop), desktop);
  // Guards the DIRECTORY= line that names the home itself.
  EXPECT_TRUE(fs::is_directory(app.home));
  EXPECT_EQ(app.registry.Read("Other App", "UninstallString"), app.home + "/.local/opt/Other App/Uninstall");
  EXPECT_EQ(app.registry.Read("Zebra", "DisplayName"), "Zebra");
}

void Prepend(InstalledAmbrelet& app, const std::string& line) {
  // Puts the line at index 0, where it is the newest entry and the first the log lists, then
  // rewrites the log.
  app.entries.insert(app.entries.begin(), line);
  app.WriteLog();
}

INSTANTIATE_TEST_SUITE_P(
    Uninstaller, TamperedLog,
    ::testing::Values(
        Tampering{"CopyFileOutside",
                  [](InstalledAmbrelet& app) { Prepend(app, "COPYFILE=" + app.victim + "/precious.txt"); }},
        Tampering{"DirectoryOfHome", [](InstalledAmbrelet& app) { Prepend(app, "DIRECTORY=" + app.home); }},
        Tampering{"DirectoryOfAnEmptyFolderOutside",
                  [](InstalledAmbrelet& app) { Prepend(app, "DIRECTORY=" + app.victim + "/empty"); }},
        Tampering{"DotDotPath",
                  [](InstalledAmbrelet& app) {
                    // Leaves the installed folder through "..", while the text still starts with
                    // the installed folder's path.
                    Prepend(app, "COPYFILE=" + app.inst + "/Graphics/../../../../../victim/precious.txt");
                  }},
        Tampering{"BackslashDotDotPath",
                  [](InstalledAmbrelet& app) {
                    // Uses backslashes as separators, so the ".." steps only appear if backslash
                    // is taken as a separator.
                    Prepend(app, "COPYFILE=" + app.inst + "\\..\\..\\..\\..\\victim\\precious.txt");
                  }},
        Tampering{"RelativePath", [](InstalledAmbrelet& app) { Prepend(app, "COPYFILE=../victim/precious.txt"); }},
        Tampering{"SymlinkPlantedInTheInstalledFolder",
                  [](InstalledAmbrelet& app) {
                    // Graphics now leads to the victim folder, which holds a
                    // skin.bmp like the one the log names.
                    fs::remove_all(app.inst + "/Graphics");
                    // The log is left as it is, so its Graphics lines now lead through the link
                    // into the victim folder.
                    fs::create_directory_symlink(app.victim, app.inst + "/Graphics");
                    app.WriteLog();
                  }},
        Tampering{"SymlinkToAFolderNamedAsAFolderOutside",
                  [](InstalledAmbrelet& app) {
                    // The log names a file through a link into the victim folder that the log does
                    // not list.
                    fs::create_directory_symlink(app.victim, app.inst + "/escape");
                    Prepend(app, "COPYFILE=" + app.inst + "/escape/precious.txt");
                  }},
        Tampering{"AnotherApplicationsMenuEntry",
                  [](InstalledAmbrelet& app) {
                    Prepend(app, "LINK=" + app.apps + "/Other App/Other App.desktop");
                  }},
        Tampering{"AnotherApplicationsMenuGroup",
                  [](InstalledAmbrelet& app) {
                    // push_back makes these the oldest entries, so they are handled after
                    // everything this installation owns.
                    app.entries.push_back("LINK=" + app.apps + "/Other App/Other App.desktop");
                    app.entries.push_back("DIRECTORY=" + app.apps + "/Other App");
                    app.WriteLog();
                  }},
        Tampering{"AnEmptyMenuFolderOfAnotherApplication",
                  [](InstalledAmbrelet& app) {
                    fs::create_directories(app.apps + "/Empty Group");
                    // The folder is empty, so only its location shows it is not this
                    // installation's.
                    Prepend(app, "DIRECTORY=" + app.apps + "/Empty Group");
                  }},
        Tampering{"AnotherApplicationsDesktopEntry",
                  [](InstalledAmbrelet& app) { Prepend(app, "LINK=" + app.desktop + "/Other App.desktop"); }},
        Tampering{"AnotherApplicationsUninstallEntry",
                  [](InstalledAmbrelet& app) {
                    // The log claims another application's uninstall entry, whose UninstallString
                    // must survive.
                    app.WriteLog({"SetupLOG", "NAME=Other App", "KEY=Other App", "COPYFILE=" + app.inst + "/Config.WEX"});
                  }},
        Tampering{"NoKeyLine",
                  [](InstalledAmbrelet& app) {
                    // No KEY= line: the log is refused as a whole before anything is touched.
                    app.WriteLog({"SetupLOG", "NAME=" + app.title, "COPYFILE=" + app.inst + "/Config.WEX",
                                  "DIRECTORY=" + app.inst});
                  },
                  true},
        Tampering{"NotAnInstallLog",
                  [](InstalledAmbrelet& app) {
                    // The first line is not SetupLOG, so Load must refuse the log.
                    app.WriteLog({"[Setup]", "KEY=" + app.title, "COPYFILE=" + app.inst + "/Config.WEX"});
                  },
                  true}),
    [](const ::testing::TestParamInfo<Tampering>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ambrelet::uninstall_test
