/*
 * Loads projects through test::LoadedProject and TQXBuilder on the fake platform, then inspects
 * the host's objects, states and global variables. Project builds a project from its body lines,
 * while the grammar cases supply whole files whose first two lines the loader skips. The failure
 * tests write raw bytes to Config.WEX in a temporary folder and expect a ProjectError that gives
 * the file, the line and part of the message. Each of those hosts is built with first_host off.
 */
#include <gtest/gtest.h>

#include "unit/project/ProjectTestSupport.h"
#include "behaviour/TBGlobalVars.h"
#include "behaviour/TBState.h"
#include "base/Errors.h"
#include "project/ProjectFile.h"
#include "runtime/TBMainDialog.h"
#include "runtime/TBMainWeb.h"

namespace ambrelet {
namespace {

using test::LoadedProject;

Lines Project(std::initializer_list<std::string> body) {
  Lines lines = {"Vellumkite=V3.0", "reserved"};
  lines.insert(lines.end(), body);
  return lines;
}

// Even with no body, the host registers exactly "Main Web" and then "Main Dialog", with no states
// and no globals.
TEST(ProjectLoader, HeaderAndReservedLineOnlyCreatesNothing) {
  LoadedProject p(Project({}));
  const auto& entries = p.host->Objects().Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].first, "Main Web");
  EXPECT_EQ(entries[1].first, "Main Dialog");
  EXPECT_EQ(p.host->States().Count(), 0u);
  EXPECT_TRUE(p.host->GlobalVars().GetLines().empty());
}

// The loader's grammar, observed through the global variables and states
// it reads (both belong to the loader's own kinds).
struct GrammarCase {
  const char* what;
  Lines body;
  Lines globals;           // the global lines afterwards
  std::vector<std::string> states;  // registered state names
};

// These rows establish several rules. A block closes only on a line that is exactly "end". Kind
// names and the Object key are matched exactly, including case and blanks. An unknown kind is
// skipped one line at a time, so a known block nested inside it is still loaded. A state runs to
// endState, and blocks inside it are not loaded. A state's name is the text after the first "=" of
// the line after Object=State, or that whole line when it has no "=".
TEST(ProjectLoader, BlockGrammar) {
  const GrammarCase cases[] = {
      {"line 1 is never read",
       {"Vellumkite=V3.0", "Object=GlobalVars", "A=1", "end"}, {}, {}},
      {"globals keep every line unchanged",
       {"h", "r", "Object=GlobalVars", "A=1", "no equals", "", " B = 2", "Object=Button", "end"},
       {"A=1", "no equals", "", " B = 2", "Object=Button"}, {}},
      {"two global blocks append in file order",
       {"h", "r", "Object=GlobalVars", "Color=red", "end", "Object=GlobalVars", "Color=blue", "end"},
       {"Color=red", "Color=blue"}, {}},
      {"a closing line with a blank does not close",
       {"h", "r", "Object=GlobalVars", "end ", "A=1", "end"}, {"end ", "A=1"}, {}},
      {"kind with a trailing blank is unknown: its lines are skipped one by one",
       {"h", "r", "Object=Web ", "Object=GlobalVars", "A=1", "end", "end"}, {"A=1"}, {}},
      {"Toolweb must be spelled with a lower-case w",
       {"h", "r", "Object=ToolWeb", "Object=State", "Name=Inner", "endState", "end"}, {},
       {"Inner"}},
      {"the key must be exactly Object",
       {"h", "r", "object=GlobalVars", "A=1", "end", "Object =GlobalVars", "B=1", "end"}, {}, {}},
      {"a state ends only at endState",
       {"h", "r", "Object=State", "Name=Small", "Object=MainDialog", "Width=1", "end",
        "Object=GlobalVars", "A=1", "end", "endState", "Object=GlobalVars", "B=2", "end"},
       {"B=2"}, {"Small"}},
      {"the state's name is the value of the next line, whatever its key",
       {"h", "r", "Object=State", "Title=Big=Wide", "endState", "Object=State", "Plain", "endState"},
       {}, {"Big=Wide", "Plain"}},
      {"an unknown block's end is skipped like any other line",
       {"h", "r", "Object=Frame", "end", "end", "Object=GlobalVars", "A=1", "end"}, {"A=1"}, {}},
      {"lines between blocks are ignored",
       {"h", "r", "stray", "end", "endState", "=x", "Object=GlobalVars", "A=1", "end", "tail"},
       {"A=1"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoadedProject p(c.body);
    EXPECT_EQ(p.host->GlobalVars().GetLines(), c.globals);
    std::vector<std::string> names;
    // States come out in the order Entries() gives, which the cases expect to be file order. Each
    // key must equal the state's own Name().
    for (const auto& [name, state] : p.host->States().Entries()) {
      names.push_back(name);
      EXPECT_EQ(state->Name(), name);
    }
    EXPECT_EQ(names, c.states);
  }
}

TEST(ProjectLoader, StateKeepsItsBodyWithNestedEndLines) {
  LoadedProject p(Project({"Object=State", "Name=Small", "Object=MainDialog",
                           "Bitmap=small.bmp", "end", "Object=Panel", "Name=Tools", "Visible=0",
                           "end", "endState"}));
  // The lookup ignores case ("SMALL" finds "Small"). The body keeps its nested "end" lines but
  // leaves out the Name line and endState.
  const TBState* state = p.host->States().Find("SMALL");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->GetLines(),
            (Lines{"Object=MainDialog", "Bitmap=small.bmp", "end", "Object=Panel", "Name=Tools",
                   "Visible=0", "end"}));
}

TEST(ProjectLoader, ScrambledAndLatin1FileLoads) {
  const Lines plain = Project({"Object=GlobalVars", "Grüße=€5", "end", "Object=State",
                               "Name=Menü", "endState"});
  // The project is encoded with EncodeProjectBytes. Reading it back must give the same variable
  // value and state name. The upper-case "MENÜ" also finds "Menü", so case-insensitive lookup
  // covers Ü.
  LoadedProject p(EncodeProjectBytes(plain, true, "Config.WEX"));
  EXPECT_EQ(p.host->GlobalVars().FindVar("Grüße"), "€5");
  ASSERT_NE(p.host->States().Find("MENÜ"), nullptr);
  EXPECT_EQ(p.host->States().Find("MENÜ")->Name(), "Menü");
}

struct FailureCase {
  const char* what;
  std::string bytes;
  int line;              // 1-based line the error names; 0 for none
  const char* mentions;  // a part of the message
};

TEST(ProjectLoader, FailuresNameFileAndLine) {
  using test::CrLf;
  const FailureCase cases[] = {
      {"empty file", "", 1, "fewer than two lines"},
      {"header only", "Vellumkite=V3.0\r\n", 2, "fewer than two lines"},
      // A NUL ends the text; what follows it is not lost in silence.
      {"NUL before line 1", std::string("h\0\r\nr\r\n", 6), 1, "a NUL character ends the project text here"},
      {"unclosed global block", CrLf({"h", "r", "x", "Object=GlobalVars", "A=1"}), 4,
       "\"Object=GlobalVars\" is not closed"},
      {"unclosed picture list", CrLf({"h", "r", "Object=Bitmaps", "a.bmp"}), 3, "not closed"},
      {"unclosed state", CrLf({"h", "r", "Object=State", "Name=S", "Object=Web", "end"}), 3,
       "\"endState\""},
      {"state without a name line", CrLf({"h", "r", "Object=State"}), 3, "not closed"},
      {"closing line with a blank", CrLf({"h", "r", "Object=GlobalVars", "end "}), 3,
       "ends at line 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder folder;
    folder.Write("Config.WEX", c.bytes);
    fake::FakePlatform platform;
    HostOptions options;
    options.base_folder = folder.Path();
    // A host whose creation fails leaves the shared picture cache alone
    // only when it is not the first host.
    options.first_host = false;
    try {
      TQXBuilder host(platform, options);
      // ADD_FAILURE, unlike FAIL, lets the loop go on to the remaining cases.
      ADD_FAILURE() << "loaded";
    } catch (const ProjectError& e) {
      EXPECT_EQ(e.File(), folder.File("Config.WEX"));
      EXPECT_EQ(e.Line(), c.line) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
  }
}

TEST(ProjectLoader, MissingFileIsAnError) {
  test::TempFolder folder;
  fake::FakePlatform platform;
  HostOptions options;
  options.base_folder = folder.Path();
  options.first_host = false;
  try {
    // No Config.WEX is written, so opening fails. The error still names the path it expected.
    TQXBuilder host(platform, options);
    FAIL() << "loaded";
  } catch (const ProjectError& e) {
    EXPECT_EQ(e.File(), folder.File("Config.WEX"));
    EXPECT_NE(std::string(e.what()).find("cannot open"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace ambrelet
