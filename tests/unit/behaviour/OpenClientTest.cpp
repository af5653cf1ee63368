// The default client of a kind: the switch split, the program-files
// substitution and the desktop entry's field codes.

#include <gtest/gtest.h>

#include "BehaviourFixture.h"
#include "behaviour/OpenClient.h"
#include "platform/fake/FakePlatform.h"

namespace ambrelet {
namespace {

// Only a token starting with "/" after a space counts as a switch. "-compose" and "--new" stay in
// the program, and a leading absolute path is not split. The params keep their leading space, and
// an empty command gives two empty strings.
TEST(SplitClientCommand, SplitsInFrontOfTheFirstSwitch) {
  struct Case {
    const char* command;
    const char* program;
    const char* params;
  };
  const Case cases[] = {
      {"%ProgramFiles%\\Mailer\\mail.exe /mail", "%ProgramFiles%\\Mailer\\mail.exe", " /mail"},
      {"\"C:\\Program Files\\x.exe\" /a /b", "\"C:\\Program Files\\x.exe\"", " /a /b"},
      {"thunderbird -compose", "thunderbird -compose", ""},
      // An absolute path is no switch.
      {"/usr/bin/evolution %U", "/usr/bin/evolution %U", ""},
      {"/usr/bin/mailer --new /tmp/x", "/usr/bin/mailer --new", " /tmp/x"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    // Both outputs are pre-filled, so each case proves they are overwritten, including with "".
    std::string program = "old", params = "old";
    SplitClientCommand(c.command, program, params);
    EXPECT_EQ(program, c.program) << c.command;
    EXPECT_EQ(params, c.params) << c.command;
  }
}

class OpenClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // bin_ is the folder that bare program names are resolved in, and pf_ becomes the shell's
    // program-files folder.
    bin_.Write("mailer", "#!/bin/false\n", true);
    shell_.program_files = pf_.Path();
    pf_.Write("Mailer/mail.exe", "#!/bin/false\n", true);
  }
  testing::TempFolder bin_, pf_;
  fake::FakeShell shell_;
};

TEST_F(OpenClientTest, ProgramFilesAreSubstitutedInTheProgramOnly) {
  // The marker appears twice: only the program part is replaced and gets forward slashes, and the
  // one in the arguments stays literal.
  shell_.clients["Mail"] = "%ProgramFiles%\\Mailer\\mail.exe /mail %ProgramFiles%";
  OpenClient(shell_, "Mail", true, bin_.Path());
  ASSERT_EQ(shell_.launched.size(), 1u);
  EXPECT_EQ(shell_.launched[0].program, pf_.Path() + "Mailer/mail.exe");
  EXPECT_EQ(shell_.launched[0].args, (std::vector<std::string>{"/mail", "%ProgramFiles%"}));
}

TEST_F(OpenClientTest, ContactsKeepTheMarker) {
  shell_.clients["Contacts"] = "%ProgramFiles%\\Book\\book.exe";
  OpenClient(shell_, "Contacts", false, bin_.Path());
  ASSERT_EQ(shell_.launched.size(), 1u);
  // With false the marker is kept, but the backslashes still become slashes.
  EXPECT_EQ(shell_.launched[0].program, "%ProgramFiles%/Book/book.exe");
}

// Field codes such as %u, %U and %f are dropped, "%%" becomes "%", and quotes around the program
// are removed. A bare name is looked up in bin_, and a command with no program starts nothing.
TEST_F(OpenClientTest, DesktopCommandLines) {
  struct Case {
    const char* command;
    std::string program;  // empty: nothing started
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"mailer %u", bin_.Path() + "mailer", {}},
      {"mailer -compose %U --x=%%y", bin_.Path() + "mailer", {"-compose", "--x=%y"}},
      {"\"mailer\" -a", bin_.Path() + "mailer", {"-a"}},
      {"/usr/lib/mailer/run %f", "/usr/lib/mailer/run", {}},
      // A bare name that is not on the search path starts nothing.
      {"nosuchmailer %u", "", {}},
      {"", "", {}},
      {"%u", "", {}},
  };
  for (const auto& c : cases) {
    // A fresh shell for each case keeps launched empty at the start.
    fake::FakeShell shell;
    shell.clients["News"] = c.command;
    OpenClient(shell, "News", true, bin_.Path());
    if (c.program.empty()) {
      EXPECT_TRUE(shell.launched.empty()) << c.command;
      continue;
    }
    ASSERT_EQ(shell.launched.size(), 1u) << c.command;
    EXPECT_EQ(shell.launched[0].program, c.program) << c.command;
    EXPECT_EQ(shell.launched[0].args, c.args) << c.command;
  }
}

// With no client registered for the kind, nothing is launched and nothing is opened.
TEST_F(OpenClientTest, NoClientNoStart) {
  OpenClient(shell_, "Calendar", true, bin_.Path());
  EXPECT_TRUE(shell_.launched.empty());
  EXPECT_TRUE(shell_.opened.empty());
}

}  // namespace
}  // namespace ambrelet
