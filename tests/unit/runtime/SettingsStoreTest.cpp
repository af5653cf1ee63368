// The INI settings store, and "Registry Buffered" texts surviving a
// restart of the program.

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>

#include "RuntimeTestSupport.h"
#include "platform/posix/IniSettingsStore.h"
#include "runtime/TBEdit.h"

namespace ambrelet::runtime_test {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sets an environment variable for one test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(IniSettingsStore, TheFileLivesBelowTheConfigurationFolder) {
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(IniSettingsStore::DefaultPath(), "/cfg/Ambrelets/settings.ini");
  }
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative/ignored");
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(IniSettingsStore::DefaultPath(), "/home/someone/.config/Ambrelets/settings.ini");
  }
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", "/home/other");
    EXPECT_EQ(IniSettingsStore::DefaultPath(), "/home/other/.config/Ambrelets/settings.ini");
  }
}

TEST(IniSettingsStore, ValuesRoundTripPerSectionWithAnyCharacters) {
  TempFolder folder;
  IniSettingsStore store(folder.Path() + "deep/er/settings.ini");
  EXPECT_FALSE(store.Read("shop.exe", "Search").has_value());
  EXPECT_TRUE(store.Write("shop.exe", "Search", "shoes"));
  EXPECT_TRUE(store.Write("tour.exe", "Search", "maps"));
  EXPECT_TRUE(store.Write("shop.exe", "", "the unnamed value"));
  EXPECT_TRUE(store.Write("odd]name.exe", "a=b", "50% off\r\nnext line; [x] =y"));
  EXPECT_TRUE(store.Write("shop.exe", "Search", "boots"));

  IniSettingsStore again(store.Path());
  EXPECT_EQ(again.Read("shop.exe", "Search"), "boots");
  EXPECT_EQ(again.Read("tour.exe", "Search"), "maps");
  EXPECT_EQ(again.Read("shop.exe", ""), "the unnamed value");
  EXPECT_EQ(again.Read("odd]name.exe", "a=b"), "50% off\r\nnext line; [x] =y");
  EXPECT_FALSE(again.Read("Shop.exe", "Search").has_value());
  // One line per value: nothing a value holds breaks the file apart
  // (three section lines, four values, three blank lines).
  const std::string text = ReadFile(store.Path());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3 + 4 + 3);
}

TEST(IniSettingsStore, ABadLineIsSkippedAndKeptVerbatim) {
  // The file is shared by every application: one damaged line must not
  // cost the other sections their values on the next save.
  TempFolder folder;
  const std::string original =
      "stray before any section\n"
      "[shop.exe]\nSearch=old\nthis line is not a setting\nBad=%zz\n; a comment\n\n"
      "[broken\nLost=kept too\n\n"
      "[tour.exe]\nSearch=maps\n";
  const std::string path = folder.Write("settings.ini", original);
  IniSettingsStore store(path);
  EXPECT_EQ(store.Read("shop.exe", "Search"), "old");
  EXPECT_EQ(store.Read("tour.exe", "Search"), "maps");
  EXPECT_FALSE(store.Read("shop.exe", "Bad").has_value());
  EXPECT_FALSE(store.Read("broken", "Lost").has_value());
  EXPECT_TRUE(store.Write("shop.exe", "Other", "new"));
  EXPECT_EQ(ReadFile(path),
            "stray before any section\n\n"
            "[shop.exe]\nSearch=old\nthis line is not a setting\nBad=%zz\n; a comment\nOther=new\n\n"
            "[broken\nLost=kept too\n\n"
            "[tour.exe]\nSearch=maps\n\n");
  EXPECT_EQ(IniSettingsStore(path).Read("tour.exe", "Search"), "maps");
}

TEST(IniSettingsStore, ASaveRemovesStaleTemporaryFilesOfItsOwnNaming) {
  TempFolder folder;
  const std::string path = folder.Path() + "settings.ini";
  // What a save killed before its rename leaves: settings.ini.tmp-XXXXXX
  // (and settings.ini.XXXXXX from earlier versions).
  const std::string stale = folder.Write("settings.ini.tmp-Ab12Cd", "[half");
  const std::string stale_earlier = folder.Write("settings.ini.Ab12Cd", "[half");
  const std::string fresh = folder.Write("settings.ini.tmp-Zz99Yy", "[a save running now");
  const std::string other = folder.Write("settings.ini.backup7", "kept");
  const std::string mine_not = folder.Write("notes.ini.tmp-Ab12Cd", "kept");
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (const std::string& file : {stale, stale_earlier, other, mine_not}) std::filesystem::last_write_time(file, old);
  IniSettingsStore store(path);
  EXPECT_TRUE(store.Write("shop.exe", "Search", "x"));
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_FALSE(std::filesystem::exists(stale_earlier));
  EXPECT_TRUE(std::filesystem::exists(fresh));
  EXPECT_TRUE(std::filesystem::exists(other));
  EXPECT_TRUE(std::filesystem::exists(mine_not));
  EXPECT_EQ(store.Read("shop.exe", "Search"), "x");
}

TEST(IniSettingsStore, RemovingASectionKeepsTheOthers) {
  TempFolder folder;
  IniSettingsStore store(folder.Path() + "uninstall.ini");
  EXPECT_TRUE(store.RemoveSection("Nothing yet"));  // no file: nothing to do
  EXPECT_FALSE(std::filesystem::exists(store.Path()));
  ASSERT_TRUE(store.Write("First", "DisplayName", "First"));
  ASSERT_TRUE(store.Write("Demo", "DisplayName", "Demo"));
  ASSERT_TRUE(store.Write("Last", "UninstallString", "/opt/Last/Uninstall"));
  EXPECT_TRUE(store.RemoveSection("Demo"));
  EXPECT_EQ(store.Sections(), (std::vector<std::string>{"First", "Last"}));
  EXPECT_EQ(ReadFile(store.Path()), "[First]\nDisplayName=First\n\n[Last]\nUninstallString=/opt/Last/Uninstall\n\n");

  // Another section's hand-edited line survives the removal.
  const std::string edited = folder.Write("edited.ini", "[Demo]\nDisplayName=Demo\n[Other]\nnot a value line\nA=b\n");
  IniSettingsStore by_hand(edited);
  EXPECT_TRUE(by_hand.RemoveSection("Demo"));
  const std::string after = ReadFile(edited);
  EXPECT_EQ(after.find("[Demo]"), std::string::npos) << after;
  EXPECT_NE(after.find("not a value line\n"), std::string::npos) << after;
  EXPECT_EQ(by_hand.Read("Other", "A"), "b");
}

TEST(IniSettingsStore, ASaveKeepsTheModeOfAnExistingFileAndMakesNewOnesPrivate) {
  namespace fs = std::filesystem;
  TempFolder folder;
  IniSettingsStore fresh(folder.Path() + "new/settings.ini");
  ASSERT_TRUE(fresh.Write("S", "A", "1"));
  EXPECT_EQ(fs::status(fresh.Path()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // An uninstall entry removed from a shared file the user made readable.
  const std::string shared = folder.Write("uninstall.ini", "[Other]\nA=b\n\n[Demo]\nA=c\n\n");
  fs::permissions(shared, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  IniSettingsStore store(shared);
  ASSERT_TRUE(store.RemoveSection("Demo"));
  ASSERT_TRUE(store.Write("Other", "A", "d"));
  EXPECT_EQ(fs::status(shared).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(ReadFile(shared), "[Other]\nA=d\n\n");
}

TEST(IniSettingsStore, AFailedSaveLeavesThePreviousFileIntact) {
  TempFolder folder;
  IniSettingsStore store(folder.Path() + "settings.ini");
  ASSERT_TRUE(store.Write("shop.exe", "Search", "before"));
  const std::string before = ReadFile(store.Path());

  // A file-size limit makes the write of a large value fail part-way.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  auto* old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool saved = store.Write("shop.exe", "Search", std::string(4096, 'x'));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadFile(store.Path()), before);
  // No temporary or lock file is left behind.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) ++files;
  EXPECT_EQ(files, 1);
}

TEST(IniSettingsStore, AFolderThatCannotBeMadeSavesNothing) {
  TempFolder folder;
  folder.Write("blocker", "a file where the folder should be");
  IniSettingsStore store(folder.Path() + "blocker/Ambrelets/settings.ini");
  EXPECT_FALSE(store.Write("shop.exe", "Search", "x"));
  EXPECT_FALSE(store.Read("shop.exe", "Search").has_value());
}

// Runs body in a child process (as the user "nobody" when as_nobody and
// the tests run as root) and answers its exit status.
int InChild(bool as_nobody, const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (as_nobody && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

TEST(IniSettingsStore, AFileThatCannotBeReadIsNeverReplaced) {
  // Every program's texts share the file: a save that cannot read it must
  // not replace it with its own section alone. The uninstall registry is
  // the same kind of store.
  TempFolder folder;
  const std::string original = "[other.exe]\nSearch=kept\n\n[Demo]\nDisplayName=Demo\n\n";
  struct Case {
    const char* what;
    std::function<std::string(const std::string& dir)> make;  // answers the file's path
  } cases[] = {
      {"another user's private file", [&](const std::string& dir) {
         const std::string path = dir + "settings.ini";
         std::ofstream(path) << original;
         chmod(path.c_str(), 0600);
         // As root the test makes the file root's and saves as nobody;
         // otherwise the user's own file without read permission.
         if (geteuid() != 0) chmod(path.c_str(), 0200);
         return path;
       }},
      {"a folder in the file's place", [&](const std::string& dir) {
         const std::string path = dir + "settings.ini";
         std::filesystem::create_directories(path + "/inside");
         return path;
       }},
  };
  chmod(folder.Path().c_str(), 0755);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A folder the saving user owns.
    const std::string dir = folder.Path() + "user" + std::to_string(n++) + "/";
    std::filesystem::create_directories(dir);
    if (geteuid() == 0) chown(dir.c_str(), 65534, 65534);
    const std::string path = c.make(dir);
    const bool as_nobody = geteuid() == 0;
    const int status = InChild(as_nobody, [&] {
      IniSettingsStore store(path);
      int faults = 0;
      if (store.Write("shop.exe", "Search", "lost everything")) faults |= 1;
      if (store.Write("Demo", "DisplayName", "Demo")) faults |= 2;
      return faults;
    });
    EXPECT_EQ(status, 0) << "a save reported success (1: new section, 2: existing value)";
    if (std::filesystem::is_regular_file(path)) {
      EXPECT_EQ(ReadFile(path), original);
    }
    EXPECT_TRUE(std::filesystem::is_directory(path) || std::filesystem::is_regular_file(path));
  }
}

TEST(IniSettingsStore, TwoProcessesSavingAtOnceLoseNothing) {
  // Each process saves its own section value by value, as two programs'
  // fields do; every value of both must be there at the end.
  TempFolder folder;
  const std::string path = folder.Path() + "settings.ini";
  constexpr int kProcesses = 3;
  constexpr int kSaves = 150;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = fork();
    if (pid == 0) {
      IniSettingsStore store(path);
      const std::string section = "program" + std::to_string(p) + ".exe";
      int failed = 0;
      for (int i = 0; i < kSaves; ++i) {
        if (!store.Write(section, "Key" + std::to_string(i), std::to_string(i))) ++failed;
        if (!store.Write(section, "Last", std::to_string(i))) ++failed;
      }
      _exit(failed == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed in process " << pid;
  }
  IniSettingsStore store(path);
  for (int p = 0; p < kProcesses; ++p) {
    const std::string section = "program" + std::to_string(p) + ".exe";
    int missing = 0;
    for (int i = 0; i < kSaves; ++i) missing += store.Read(section, "Key" + std::to_string(i)) != std::to_string(i);
    EXPECT_EQ(missing, 0) << section;
    EXPECT_EQ(store.Read(section, "Last"), std::to_string(kSaves - 1)) << section;
  }
}

TEST(IniSettingsStore, ASectionWithVeryManyValuesReadsInLinearTime) {
  // 200,000 values in one section: a reader that looks each name up among
  // the values before it needs 2 * 10^10 comparisons (minutes), one pass
  // well under a second. The bound leaves room for a loaded machine.
  TempFolder folder;
  constexpr int kValues = 200000;
  std::string text = "[big.exe]\n";
  for (int i = 0; i < kValues; ++i) text += "Name" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  text += "Name7=again\n";
  const std::string path = folder.Write("settings.ini", text);
  IniSettingsStore store(path);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(store.Read("big.exe", "Name199999"), "199999");
  // A name given twice keeps its last value in its first place.
  EXPECT_EQ(store.Read("big.exe", "Name7"), "again");
  ASSERT_TRUE(store.Write("big.exe", "Name0", "changed"));
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 20.0);
  const std::string after = ReadFile(path);
  EXPECT_EQ(after.find("Name0=changed\nName1=1\n"), std::string("[big.exe]\n").size());
  EXPECT_EQ(after.find("Name7=again"), after.find("Name7="));
}

// The fake platform with the real settings store.
class IniPlatform : public fake::FakePlatform {
 public:
  ISettingsStore& Settings() override { return store; }
  IniSettingsStore store;
};

TEST(RegistryBuffered, TextsSurviveARestart) {
  TempFolder config;
  ScopedEnv xdg("XDG_CONFIG_HOME", config.Path().c_str());
  TextProject project(
      "Object=Edit\nName=Search\nStyle=Registry Buffered\nend\n"
      "Object=Edit\nStyle=Registry Buffered\nName=Late\nend");

  {
    HostFixture fx(project.folder.Path());
    fx.platform = std::make_unique<IniPlatform>();
    TQXBuilder& host = fx.Create("shop.exe");
    host.FormShow();
    auto& search = static_cast<fake::FakeEdit&>(*Object<TBEdit>(host, "Search").Control());
    EXPECT_EQ(search.text, "");
    search.UserType("red shoes");
    auto& late = static_cast<fake::FakeEdit&>(*Object<TBEdit>(host, "Late").Control());
    late.UserType("unnamed");
    host.CloseHost();
  }
  const std::string file = config.Path() + "Ambrelets/settings.ini";
  EXPECT_NE(ReadFile(file).find("[shop.exe]\n"), std::string::npos);

  HostFixture fx(project.folder.Path());
  fx.platform = std::make_unique<IniPlatform>();
  TQXBuilder& host = fx.Create("shop.exe");
  EXPECT_EQ(Object<TBEdit>(host, "Search").Control()->Text(), "red shoes");
  // Its Name came after its Style: it used the unnamed value.
  EXPECT_EQ(Object<TBEdit>(host, "Late").Control()->Text(), "unnamed");
  IniSettingsStore store(file);
  EXPECT_EQ(store.Read("shop.exe", ""), "unnamed");
  EXPECT_FALSE(store.Read("shop.exe", "Late").has_value());
}

TEST(RegistryBuffered, TypingSavesOnceTheKeysRestNotAtEveryKeystroke) {
  // A save rewrites the whole shared settings file: typing a word must not
  // rewrite it once per key.
  TextProject project("Object=Edit\nName=Search\nStyle=Registry Buffered\nend");
  HostFixture fx(project.folder.Path());
  TQXBuilder& host = fx.Create("shop.exe");
  auto& edit = Object<TBEdit>(host, "Search");
  auto& control = static_cast<fake::FakeEdit&>(*edit.Control());
  const int before = fx.platform->settings.writes;
  std::vector<fake::FakeTimer*> running;
  for (fake::FakeTimer* timer : fx.platform->timers) {
    if (timer->enabled) running.push_back(timer);
  }
  std::string typed;
  for (char c : std::string("red leather shoes")) {
    typed += c;
    control.UserType(typed);
  }
  EXPECT_EQ(fx.platform->settings.writes, before) << "saved at a keystroke";
  // The keys rest: one save of the whole text.
  std::vector<fake::FakeTimer*> waiting;
  for (fake::FakeTimer* timer : fx.platform->timers) {
    if (timer->enabled && std::find(running.begin(), running.end(), timer) == running.end()) waiting.push_back(timer);
  }
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_TRUE(waiting[0]->Tick());
  EXPECT_EQ(fx.platform->settings.writes, before + 1);
  EXPECT_EQ((fx.platform->settings.values[{"shop.exe", "Search"}]), "red leather shoes");
  EXPECT_FALSE(waiting[0]->Tick()) << "the wait runs once";
  // Leaving the field without a change writes nothing; a change saves at once.
  control.UserLeave();
  EXPECT_EQ(fx.platform->settings.writes, before + 1);
  control.UserType("boots");
  control.UserLeave();
  EXPECT_EQ(fx.platform->settings.writes, before + 2);
  EXPECT_EQ((fx.platform->settings.values[{"shop.exe", "Search"}]), "boots");
  // Typing and closing the window before the keys rest keeps the text.
  control.UserType("sandals");
  host.CloseHost();
  EXPECT_EQ((fx.platform->settings.values[{"shop.exe", "Search"}]), "sandals");
}

TEST(RegistryBuffered, EveryChangeSavesAndAStoreThatFailsLeavesTheFieldEmpty) {
  TextProject project("Object=Edit\nName=Search\nStyle=Registry Buffered\nend");
  HostFixture fx(project.folder.Path());
  fx.platform->settings.values[{"shop.exe", "Search"}] = "stored";
  TQXBuilder& host = fx.Create("shop.exe");
  auto& edit = Object<TBEdit>(host, "Search");
  EXPECT_EQ(edit.Control()->Text(), "stored");
  edit.SetTextCommand("from a command");
  EXPECT_EQ((fx.platform->settings.values[{"shop.exe", "Search"}]), "from a command");
  auto& control = static_cast<fake::FakeEdit&>(*edit.Control());
  control.text = "quietly";
  control.UserLeave();
  EXPECT_EQ((fx.platform->settings.values[{"shop.exe", "Search"}]), "quietly");
  control.text = "entered";
  control.UserEnter();
  EXPECT_EQ((fx.platform->settings.values[{"shop.exe", "Search"}]), "entered");

  HostFixture broken(project.folder.Path());
  broken.platform->settings.writable = false;
  TQXBuilder& other = broken.Create("shop.exe");
  EXPECT_EQ(Object<TBEdit>(other, "Search").Control()->Text(), "");
  other.CloseHost();
  EXPECT_TRUE(broken.platform->settings.values.empty());
}

}  // namespace
}  // namespace ambrelet::runtime_test
