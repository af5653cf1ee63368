// The real program starter: argument vectors reach the program unchanged,
// the working folder is the child's alone, and the desktop lookups.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BehaviourFixture.h"
#include "platform/posix/PosixShell.h"

namespace ambrelet {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// The names of the files in folder, once count of them exist (or after
// five seconds).
std::set<std::string> WaitForFiles(const std::string& folder, std::size_t count) {
  // Polls up to 500 times, every 10 ms, rebuilding the set each round. On timeout it returns what
  // it found, so the caller's comparison fails instead of hanging. With a count of 0 it returns
  // after one scan.
  std::set<std::string> names;
  for (int i = 0; i < 500; ++i) {
    names.clear();
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    if (names.size() >= count) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return names;
}

std::string CurrentFolder() {
  // getcwd with a null buffer and size 0 allocates the buffer, which is why it is released with
  // free.
  char* cwd = ::getcwd(nullptr, 0);
  std::string out = cwd;
  std::free(cwd);
  return out;
}

TEST(PosixShell, ArgumentsReachTheProgramLiterallyInItsOwnFolder) {
  if (!fs::exists("/usr/bin/touch")) GTEST_SKIP() << "no /usr/bin/touch";
  TempFolder work;
  const std::string before = CurrentFolder();
  PosixShell shell;
  // touch creates one file per argument. Getting exactly these names back shows that no shell
  // expanded the quotes, $(...), backticks, "*" or "~".
  const std::vector<std::string> args = {"a b; $(id)", "`x`", "c'd\"e", "*", "~"};
  ASSERT_TRUE(shell.Launch("/usr/bin/touch", args, work.Path()));
  EXPECT_EQ(WaitForFiles(work.Path(), args.size()), std::set<std::string>(args.begin(), args.end()));
  // An unchanged current folder shows that only the child switched into the working folder.
  EXPECT_EQ(CurrentFolder(), before);
}

TEST(PosixShell, RefusesWhatItCannotStartSafely) {
  PosixShell shell;
  TempFolder work;
  EXPECT_FALSE(shell.Launch("touch", {"x"}, work.Path()));  // bare name: never the current folder
  EXPECT_FALSE(shell.Launch("/nonexistent/program", {}, ""));
  EXPECT_FALSE(shell.Launch("/usr/bin/touch", {"x"}, work.Path() + "missing-folder"));
  EXPECT_FALSE(shell.OpenDefault(""));
  EXPECT_FALSE(shell.OpenDefault("--help"));
  // Counting zero files returns after one scan, confirming that none of the refused launches
  // created anything.
  EXPECT_TRUE(WaitForFiles(work.Path(), 0).empty());
}

// The opener is found on the search path and gets the target as one
// argument; a stand-in "gio" that creates files shows what it received.
TEST(PosixShell, OpenDefaultHandsTheTargetAsOneArgument) {
  if (!fs::exists("/usr/bin/touch")) GTEST_SKIP() << "no /usr/bin/touch";
  TempFolder bin, work;
  // The search path holds only this gio, which is a link to touch.
  fs::create_symlink("/usr/bin/touch", bin.Path() + "gio");
  PosixShell::Options options;
  options.search_path = bin.Path();
  PosixShell shell(options);
  const std::string before = CurrentFolder();
  // The test chdirs into work so touch's relative names land there, and chdirs back before
  // asserting so a failure does not leave the process in the temporary folder.
  ASSERT_EQ(::chdir(work.Path().c_str()), 0);
  const bool opened = shell.OpenDefault("page one; $(id).htm");
  ASSERT_EQ(::chdir(before.c_str()), 0);
  ASSERT_TRUE(opened);
  // The file named "open" shows the opener is called as "gio open <target>", with the target kept
  // as one argument.
  EXPECT_EQ(WaitForFiles(work.Path(), 2), (std::set<std::string>{"open", "page one; $(id).htm"}));
}

TEST(PosixShell, RunAndCaptureAnswersOutputOnlyOnSuccess) {
  // Output comes back only on a zero exit. A bare name is refused, and the 200 ms limit ends
  // "sleep 10" well before five seconds.
  EXPECT_EQ(RunAndCapture("/bin/echo", {"a;b", "$(id)"}, 5000), "a;b $(id)\n");
  EXPECT_EQ(RunAndCapture("/bin/false", {}, 5000), std::nullopt);
  EXPECT_EQ(RunAndCapture("echo", {"x"}, 5000), std::nullopt);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunAndCapture("/bin/sleep", {"10"}, 200), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(PosixShell, DefaultClientsComeFromDesktopEntries) {
  TempFolder apps;
  // Only Exec in the [Desktop Entry] section counts, and the trailing \r is dropped.
  apps.Write("mailer.desktop",
             "[Desktop Action compose]\nExec=wrong\n[Desktop Entry]\nName=Mailer\nExec=mailer -compose %u\r\n");
  apps.Write("kde/phone.desktop", "[Desktop Entry]\nExec=/usr/bin/phone %u\n");
  apps.Write("empty.desktop", "[Desktop Entry]\nName=Nothing\n");

  std::vector<std::string> asked;
  PosixShell::Options options;
  // The folder that does not exist comes first and is skipped. "kde-phone.desktop" is found as
  // kde/phone.desktop, following the XDG rule that maps subfolders to dashes.
  options.application_dirs = {apps.Path() + "nothing-here", apps.Path()};
  options.default_handler = [&](const std::string& mime) -> std::optional<std::string> {
    asked.push_back(mime);
    if (mime == "x-scheme-handler/mailto") return "mailer.desktop";
    if (mime == "x-scheme-handler/tel") return "kde-phone.desktop";
    if (mime == "text/calendar") return "empty.desktop";
    if (mime == "text/vcard") return "../../etc/passwd";
    return std::nullopt;
  };
  PosixShell shell(options);
  EXPECT_EQ(shell.DefaultClientCommand("Mail"), "mailer -compose %u");
  EXPECT_EQ(shell.DefaultClientCommand("Internet Call"), "/usr/bin/phone %u");
  EXPECT_EQ(shell.DefaultClientCommand("Calendar"), std::nullopt);
  EXPECT_EQ(shell.DefaultClientCommand("Contacts"), std::nullopt);
  EXPECT_EQ(shell.DefaultClientCommand("News"), std::nullopt);
  EXPECT_EQ(shell.DefaultClientCommand("Fax"), std::nullopt);
  // Each kind asks its MIME types in order and stops at the first usable entry. An entry without
  // Exec, or a relative escape, moves on to the next type. Fax asks nothing.
  EXPECT_EQ(asked, (std::vector<std::string>{"x-scheme-handler/mailto", "x-scheme-handler/sip",
                                             "x-scheme-handler/tel", "text/calendar", "text/vcard",
                                             "text/x-vcard", "x-scheme-handler/news",
                                             "x-scheme-handler/nntp"}));
}

TEST(PosixShell, ProgramFilesFolderDependsOnTheUser) {
  PosixShell shell;
  const char* home = std::getenv("HOME");
  const std::string expected =
      ::geteuid() == 0 ? "/opt/" : std::string(home ? home : "") + "/.local/opt/";
  EXPECT_EQ(shell.ProgramFilesFolder(), expected);
}

}  // namespace
}  // namespace ambrelet
