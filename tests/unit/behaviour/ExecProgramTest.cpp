// What "Exec Program" starts: the file and argument texts a command line
// chooses, and that nothing in the text can do more than choose them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "BehaviourFixture.h"
#include "behaviour/ExecProgram.h"
#include "platform/fake/FakePlatform.h"

namespace ambrelet {
namespace {

using testing::TempFolder;
using Kind = ProgramStart::Kind;

// Runs each test in an empty current folder, so names in the texts never
// meet files of the build tree; restores the folder afterwards.
class ExecProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char* cwd = ::getcwd(nullptr, 0);
    saved_cwd_ = cwd;
    std::free(cwd);
    ASSERT_EQ(::chdir(cwd_.Path().c_str()), 0);
    d_ = app_.Path();
    d_.pop_back();  // without the closing "/"
    app_.Write("tool", "#!/bin/false\n", true);
    app_.Write("my tool", "#!/bin/false\n", true);
    app_.Write("doc.txt", "text");
    app_.Write("sub/inner.htm", "<p>");
    bin_.Write("notepad", "#!/bin/false\n", true);
    bin_.Write("readme-not-a-program", "text");
    search_ = bin_.Path();
  }
  void TearDown() override { ASSERT_EQ(::chdir(saved_cwd_.c_str()), 0); }

  TempFolder cwd_, app_, bin_;
  std::string saved_cwd_, d_, search_;
};

struct PlanCase {
  std::string text;
  Kind kind;
  std::string program;  // "@" stands for the application folder, "%" for the search folder
  std::vector<std::string> args;
  std::string working_dir;
};

TEST_F(ExecProgramTest, ChoosesFileArgumentsAndFolder) {
  const std::string long_rest(1500, 'x');
  std::string backslashed = d_ + "/tool";
  for (char& c : backslashed) {
    if (c == '/') c = '\\';
  }
  const std::vector<PlanCase> cases = {
      // The whole trimmed text names a file.
      {"  @/tool  ", Kind::Launch, "@/tool", {}, "@"},
      {"@/doc.txt", Kind::OpenDefault, "@/doc.txt", {}, ""},
      {"@/my tool", Kind::Launch, "@/my tool", {}, "@"},
      // The front names a file; the rest after one separator are its parameters.
      {"@/tool /x a.txt", Kind::Launch, "@/tool", {"/x", "a.txt"}, "@"},
      {"@/my tool -v  two", Kind::Launch, "@/my tool", {"-v", "two"}, "@"},
      {"@/tool \"a b\" c", Kind::Launch, "@/tool", {"a b", "c"}, "@"},
      {"@/tool " + long_rest, Kind::Launch, "@/tool", {std::string(1000, 'x')}, "@"},
      // A document opens in its application; parameters have nowhere to go.
      {"@/doc.txt extra words", Kind::OpenDefault, "@/doc.txt", {}, ""},
      // Backslashes and letter case of the project's texts.
      {backslashed + " /q", Kind::Launch, "@/tool", {"/q"}, "@"},
      {"@/TOOL", Kind::Launch, "@/tool", {}, "@"},
      {"@/SUB/Inner.HTM", Kind::OpenDefault, "@/sub/inner.htm", {}, ""},
      // No file: addresses and mail links go to the desktop unchanged.
      {"http://example.com/a?b=c&d", Kind::OpenDefault, "http://example.com/a?b=c&d", {}, ""},
      {"mailto:someone@example.com", Kind::OpenDefault, "mailto:someone@example.com", {}, ""},
      {"www.example.com", Kind::OpenDefault, "www.example.com", {}, ""},
      // No file: a bare program name on the search path.
      {"notepad", Kind::Launch, "%/notepad", {}, ""},
      {"notepad readme.txt", Kind::Launch, "%/notepad", {"readme.txt"}, ""},
      {"@/sub", Kind::OpenDefault, "@/sub", {}, ""},
      // Nothing to start.
      {"", Kind::None, "", {}, ""},
      {"   ", Kind::None, "", {}, ""},
      {"nosuchprogram x", Kind::None, "", {}, ""},
      {"readme-not-a-program", Kind::None, "", {}, ""},
      {"@/missing.exe /x", Kind::None, "", {}, ""},
      // The untrimmed text decides in the last step: a leading blank leaves no name.
      {" notepad x", Kind::None, "", {}, ""},
  };
  auto fill = [&](std::string s) {
    for (auto pos = s.find('@'); pos != std::string::npos; pos = s.find('@')) s.replace(pos, 1, d_);
    for (auto pos = s.find('%'); pos != std::string::npos; pos = s.find('%')) {
      s.replace(pos, 1, bin_.Path().substr(0, bin_.Path().size() - 1));
    }
    return s;
  };
  for (const auto& c : cases) {
    const std::string text = fill(c.text);
    const ProgramStart start = PlanProgram(text, search_);
    EXPECT_EQ(start.kind, c.kind) << text;
    EXPECT_EQ(start.program, fill(c.program)) << text;
    EXPECT_EQ(start.args, c.args) << text;
    EXPECT_EQ(start.working_dir, fill(c.working_dir)) << text;
  }
}

// Shell syntax in a text only ever becomes part of a file name (which then
// must exist) or literal argument text.
TEST_F(ExecProgramTest, ShellSyntaxNeverChangesWhatStarts) {
  const std::vector<PlanCase> cases = {
      {"@/tool; rm -rf ~", Kind::None, "", {}, ""},
      {"@/tool;id", Kind::None, "", {}, ""},
      {"@/tool && id", Kind::Launch, "@/tool", {"&&", "id"}, "@"},
      {"@/tool a;b $(c) `d` 'e f' $HOME | g > h", Kind::Launch, "@/tool",
       {"a;b", "$(c)", "`d`", "'e", "f'", "$HOME", "|", "g", ">", "h"}, "@"},
      {"@/tool \"$(id)\" \"x;y\"", Kind::Launch, "@/tool", {"$(id)", "x;y"}, "@"},
      {"notepad $(rm -rf ~)", Kind::Launch, "%/notepad", {"$(rm", "-rf", "~)"}, ""},
      {"notepad `id`", Kind::Launch, "%/notepad", {"`id`"}, ""},
      {"notepad;id", Kind::None, "", {}, ""},
      {"$(id)", Kind::None, "", {}, ""},
      {"`id` x", Kind::None, "", {}, ""},
      {"\"notepad\" x", Kind::None, "", {}, ""},
  };
  auto fill = [&](std::string s) {
    for (auto pos = s.find('@'); pos != std::string::npos; pos = s.find('@')) s.replace(pos, 1, d_);
    for (auto pos = s.find('%'); pos != std::string::npos; pos = s.find('%')) {
      s.replace(pos, 1, bin_.Path().substr(0, bin_.Path().size() - 1));
    }
    return s;
  };
  for (const auto& c : cases) {
    const std::string text = fill(c.text);
    const ProgramStart start = PlanProgram(text, search_);
    EXPECT_EQ(start.kind, c.kind) << text;
    EXPECT_EQ(start.program, fill(c.program)) << text;
    EXPECT_EQ(start.args, c.args) << text;
  }
}

TEST_F(ExecProgramTest, HandsThePlanToTheShellAndKeepsTheCurrentFolder) {
  fake::FakeShell shell;
  char* before = ::getcwd(nullptr, 0);
  ExecProgram(shell, d_ + "/tool /x a.txt", search_);
  ExecProgram(shell, "http://example.com", search_);
  ExecProgram(shell, "nosuchprogram", search_);
  shell.launch_result = false;  // a failing start changes nothing either
  ExecProgram(shell, "notepad x", search_);
  char* after = ::getcwd(nullptr, 0);
  EXPECT_STREQ(before, after);
  std::free(before);
  std::free(after);

  ASSERT_EQ(shell.launched.size(), 2u);
  EXPECT_EQ(shell.launched[0].program, d_ + "/tool");
  EXPECT_EQ(shell.launched[0].args, (std::vector<std::string>{"/x", "a.txt"}));
  EXPECT_EQ(shell.launched[0].working_dir, d_);
  EXPECT_EQ(shell.launched[1].program, bin_.Path() + "notepad");
  EXPECT_EQ(shell.opened, (std::vector<std::string>{"http://example.com"}));
}

TEST_F(ExecProgramTest, SearchPathNeverMeansTheCurrentFolder) {
  cwd_.Write("localprog", "#!/bin/false\n", true);
  EXPECT_FALSE(FindOnSearchPath("localprog", ":.:relative:"));
  EXPECT_FALSE(FindOnSearchPath("localprog", ""));
  EXPECT_EQ(FindOnSearchPath("notepad", "relative::" + bin_.Path()), bin_.Path() + "notepad");
  // A name with a folder part is no bare program name.
  EXPECT_FALSE(FindOnSearchPath("./localprog", bin_.Path()));
  EXPECT_FALSE(FindOnSearchPath("sub/notepad", bin_.Path()));
  // Only executable files count.
  EXPECT_FALSE(FindOnSearchPath("readme-not-a-program", bin_.Path()));
}

}  // namespace
}  // namespace ambrelet
