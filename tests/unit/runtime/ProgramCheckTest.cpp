// "ambrelet check" against the mistakes authors make: each case breaks one
// thing in a project that checks clean, and the check names it at its line
// with its code (and a near name where there is one).

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "project/CheckCodes.h"
#include "project/ProjectFile.h"
#include "runtime/ProgramCheck.h"
#include "support/TempFolder.h"

namespace ambrelet {
namespace {

// Clean: every name, command, page and state below exists.
constexpr const char* kClean =
    "Vellumkite=V3.0\n"
    "A project that checks clean\n"
    "Object=GlobalVars\n"
    "Home=file://<_currentdir_>/pages/index.htm\n"
    "end\n"
    "Object=MainDialog\n"
    "Width=400\n"
    "Height=300\n"
    "NormalState=Normal\n"
    "end\n"
    "Object=Web\n"
    "Startpage=file://<_currentdir_>/pages/index.htm\n"
    "Object=Hooks\n"
    "Hook=done.htm\n"
    "Object=Hook\n"
    "Source=URL\n"
    "Fuzzy=1\n"
    "Target=Main Dialog\n"
    "Command=Set State\n"
    "Parameter=Normal\n"
    "end\n"
    "end\n"
    "end\n"
    "Object=Toolweb\n"
    "Name=Side\n"
    "Startpage=<_Home_>\n"
    "Visible=1\n"
    "end\n"
    "Object=Button\n"
    "Name=Go\n"
    "Object=Behaviour\n"
    "ActionList=Twice\n"
    "Object=ActionList\n"
    "Object=Action\n"
    "Target=Side\n"
    "Command=Navigate Local\n"
    "Parameter=pages\\index.htm\n"
    "end\n"
    "end\n"
    "end\n"
    "Object=Action\n"
    "Target=Main Web\n"
    "Command=Navigate to Target\n"
    "Parameter=<_Home_>\n"
    "end\n"
    "end\n"
    "Object=State\n"
    "Name=Normal\n"
    "Object=Button\n"
    "Name=Go\n"
    "Top=10\n"
    "end\n"
    "Object=Toolweb\n"
    "Name=Side\n"
    "Width=100\n"
    "end\n"
    "endState\n";

// The folder's path is passed so that the file checks resolve page paths below it. The rest of the
// text is checked only as split lines.
std::vector<CheckDiagnostic> Check(const std::string& text, const testsupport::TempFolder& folder) {
  return CheckProjectWarnings(SplitLines(text), folder.Path());
}

// Shows each warning as "line:column [code] message" so that a failing assertion prints everything
// the check found.
std::string Show(const std::vector<CheckDiagnostic>& warnings) {
  std::string out;
  for (const auto& w : warnings) out += std::to_string(w.line) + ":" + std::to_string(w.column) + " [" + w.code + "] " + w.message + "\n";
  return out;
}

class ProgramCheckTest : public ::testing::Test {
 protected:
  // This file lets the clean project's Startpage and "Navigate Local" parameter resolve. The
  // missing-page cases point at names that are never written.
  void SetUp() override { folder_.Write("pages/index.htm", "<p>home</p>"); }
  testsupport::TempFolder folder_;
};

// The baseline for every case below: each of those breaks exactly one thing, so any warning here
// would surface in all of them.
TEST_F(ProgramCheckTest, TheCleanProjectHasNoWarnings) {
  const auto warnings = Check(kClean, folder_);
  EXPECT_TRUE(warnings.empty()) << Show(warnings);
}

TEST_F(ProgramCheckTest, EachMistakeIsNamedAtItsLineWithItsCode) {
  struct Case {
    const char* what;
    const char* find;     // text of the clean project to change ("" prepends)
    const char* replace;  // what it becomes
    const char* code;
    const char* at;       // the line the warning is on (its first occurrence)
    const char* says;     // part of the message
    // The count includes knock-on warnings, as in the missing-header case, where the header-less
    // lines produce stray lines and an undefined variable.
    std::size_t count = 1;  // warnings in all (the first, by line, is this one)
  };
  const Case cases[] = {
      {"command no kind has", "Target=Main Dialog\nCommand=Set State", "Target=Main Dialog\nCommand=Exitt",
       "unknown-command", "Command=Exitt", "did you mean \"Exit\"?"},
      {"command one letter short", "Command=Set State", "Command=Set Stat", "unknown-command", "Command=Set Stat",
       "did you mean \"Set State\"?"},
      {"command in the wrong case", "Command=Navigate to Target", "Command=Navigate to target", "unknown-command",
       "Command=Navigate to target", "did you mean \"Navigate to Target\"?"},
      {"command of another kind", "Target=Side\nCommand=Navigate Local", "Target=Side\nCommand=Zoom",
       "unknown-command", "Command=Zoom", "no command of a Toolweb"},
      {"unknown target", "Target=Main Web", "Target=Main Wbe", "unknown-target", "Target=Main Wbe",
       "did you mean \"Main Web\"?"},
      {"host object not spelt exactly", "Target=Main Web", "Target=main web", "unknown-target", "Target=main web",
       "spelt \"Main Web\" exactly"},
      {"Set State naming no state", "Parameter=Normal", "Parameter=Normall,400,300", "unknown-state",
       "Parameter=Normall,400,300", "did you mean \"Normal\"?"},
      {"NormalState naming no state", "NormalState=Normal", "NormalState=Norma", "unknown-state", "NormalState=Norma",
       "names no state"},
      {"scan Source that is no source", "Source=URL", "Source=Title", "scan-source", "Source=Title",
       "did you mean \"Title Change\"?"},
      {"global used and defined nowhere", "Parameter=<_Home_>", "Parameter=<_Hoem_>", "undefined-variable",
       "Parameter=<_Hoem_>", "did you mean <_Home_>?"},
      {"global in the wrong case", "Startpage=<_Home_>", "Startpage=<_home_>", "undefined-variable",
       "Startpage=<_home_>", "spelt exactly"},
      {"missing local start page", "Startpage=file://<_currentdir_>/pages/index.htm",
       "Startpage=file://<_currentdir_>/pages/indx.htm", "missing-page", "Startpage=file://<_currentdir_>/pages/indx.htm",
       "does not exist"},
      {"missing Navigate Local file", "Parameter=pages\\index.htm", "Parameter=pages\\gone.htm", "missing-page",
       "Parameter=pages\\gone.htm", "does not exist"},
      {"flag that is not 0 or 1", "Visible=1", "Visible=yes", "flag-value", "Visible=yes", "exactly \"1\""},
      {"absurd width", "Width=400", "Width=100000", "size-out-of-range", "Width=100000", "larger than any screen"},
      {"negative height", "Height=300", "Height=-5", "size-out-of-range", "Height=-5", "below 0"},
      {"web view no state places", "Object=Toolweb\nName=Side\nWidth=100\nend\n", "", "unplaced-control",
       "Object=Toolweb", "the Toolweb \"Side\" is in no state"},
      {"stray end between blocks", "Object=Toolweb\nName=Side\nStartpage", "end\nObject=Toolweb\nName=Side\nStartpage",
       "stray-end", "end\nObject=Toolweb", "closes no block"},
      {"stray end in a state", "Top=10\nend\n", "Top=10\nend\nend\n", "stray-end",
       "end\nObject=Toolweb\nName=Side\nWidth", "closes no block"},
      // The description and the GlobalVars opening are taken as the header:
      // the variable and the block's "end" are read as stray lines, and the
      // variable is defined nowhere.
      {"missing header", "Vellumkite=V3.0\n", "", "missing-header", "Object=GlobalVars", "is the header missing?", 5},
      {"action list that reaches itself", "Target=Side\nCommand=Navigate Local\nParameter=pages\\index.htm",
       "Target=Go\nCommand=Twice", "recursive-list", "ActionList=Twice", "Go:Twice -> Go:Twice"},
  };
  for (const Case& c : cases) {
    std::string text = kClean;
    // Only the first occurrence of find is replaced. "Parameter=Normal", for example, changes the
    // hook's Set State parameter, which comes before any other line that begins with the same
    // text.
    const std::size_t at = text.find(c.find);
    ASSERT_NE(at, std::string::npos) << c.what;
    text.replace(at, std::string(c.find).size(), c.replace);
    // The warning's line: where its text first stands in the changed file.
    const std::size_t where = text.find(c.at);
    ASSERT_NE(where, std::string::npos) << c.what;
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(where), '\n'));

    const auto warnings = Check(text, folder_);
    // The count is asserted before warnings[0] is read, so an empty result stops the case instead
    // of indexing past the end.
    ASSERT_EQ(warnings.size(), c.count) << c.what << "\n" << Show(warnings);
    const CheckDiagnostic& w = warnings[0];
    EXPECT_EQ(w.code, c.code) << c.what << "\n" << Show(warnings);
    EXPECT_EQ(w.line, line) << c.what << "\n" << Show(warnings);
    EXPECT_NE(w.message.find(c.says), std::string::npos) << c.what << "\n" << Show(warnings);
    // IsCheckCode ties every emitted code to the table that the CheckCodes test checks against the
    // docs.
    EXPECT_TRUE(IsCheckCode(w.code)) << w.code;
  }
}

// Columns are 1-based and point at the offending value. "Command=" is 8 characters, so the value
// starts at 9. "Parameter=see " is 14 characters, so "<_" starts at 15. The lengths 17 and 18 are
// those of the replaced texts.
TEST_F(ProgramCheckTest, ColumnsPointAtTheValue) {
  std::string text = kClean;
  text.replace(text.find("Command=Set State"), 17, "Command=Set Stat");
  text.replace(text.find("Parameter=<_Home_>"), 18, "Parameter=see <_Hoem_>");
  const auto warnings = Check(text, folder_);
  ASSERT_EQ(warnings.size(), 2u) << Show(warnings);
  EXPECT_EQ(warnings[0].column, 9);   // after "Command="
  EXPECT_EQ(warnings[1].column, 15);  // the "<_" of "Parameter=see <_Hoem_>"
}

// The span from the Behaviour block up to the Main Web action is swapped for four lists. Ping and
// Pong call each other, while Twice calls Once two times without forming a cycle. Exactly one
// warning means three things. The cycle is reported once, not once per list in it. Reaching a list
// twice is not a cycle. The lower-case "go" and "ping" raise no unknown-target or unknown-command
// warning.
TEST_F(ProgramCheckTest, ListsThatCallEachOtherAreOneWarningAndAListCalledTwiceIsNone) {
  const std::string lists =
      "Object=Behaviour\n"
      "ActionList=Ping\nObject=ActionList\n"
      "Object=Action\nTarget=Go\nCommand=Pong\nend\n"
      "end\n"
      "ActionList=Pong\nObject=ActionList\n"
      "Object=Action\nTarget=go\nCommand=ping\nend\n"
      "end\n"
      "ActionList=Twice\nObject=ActionList\n"
      "Object=Action\nTarget=Go\nCommand=Once\nend\n"
      "Object=Action\nTarget=Go\nCommand=Once\nend\n"
      "end\n"
      "ActionList=Once\nObject=ActionList\n"
      "Object=Action\nTarget=Main Web\nCommand=Refresh\nend\n"
      "end\n"
      "end\n";
  std::string text = kClean;
  const std::size_t behaviour = text.find("Object=Behaviour");
  text.replace(behaviour, text.find("Object=Action\nTarget=Main Web") - behaviour, lists);
  const auto warnings = Check(text, folder_);
  ASSERT_EQ(warnings.size(), 1u) << Show(warnings);
  EXPECT_EQ(warnings[0].code, "recursive-list");
  EXPECT_NE(warnings[0].message.find("Go:Ping -> Go:Pong -> Go:Ping"), std::string::npos) << warnings[0].message;
}

TEST(CheckCodes, AreUniqueSpeltAsCodesAndDocumented) {
  // AMBRELET_SOURCE_DIR is a build-time macro. A file that is missing or unreadable leaves docs
  // empty, and the ASSERT below then stops the test instead of reporting every code as
  // undocumented.
  std::ifstream in(std::string(AMBRELET_SOURCE_DIR) + "/docs/cli-check.md");
  const std::string docs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(docs.empty());
  std::set<std::string_view> seen;
  for (const CheckCode& c : CheckCodes()) {
    // A code counts as documented only as a whole table cell, "| `code` |", so a code that merely
    // appears inside a longer one does not match.
    EXPECT_NE(docs.find("| `" + std::string(c.code) + "` |"), std::string::npos) << c.code << " is not in docs/cli-check.md";
    EXPECT_TRUE(seen.insert(c.code).second) << c.code;
    // Codes are limited to lower-case letters, digits and hyphens.
    EXPECT_EQ(c.code.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"), std::string_view::npos) << c.code;
    EXPECT_FALSE(c.meaning.empty()) << c.code;
  }
}

}  // namespace
}  // namespace ambrelet
