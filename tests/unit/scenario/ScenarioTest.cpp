// Scenario files, the runner that plays them on the headless platform, and
// the reports it writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/BmpWriter.h"
#include "behaviour/TBAction.h"
#include "runtime/TBButton.h"
#include "runtime/TQXBuilder.h"
#include "scenario/ScenarioReport.h"
#include "scenario/TScenario.h"
#include "scenario/TScenarioRunner.h"
#include "support/TempFolder.h"

namespace ambrelet {
namespace {

// The demo project is read from the source tree. The trailing slash matters because file names are
// appended directly.
const std::string kDemo = std::string(AMBRELET_SOURCE_DIR) + "/examples/demo/";

// A line matches if it contains the text anywhere, so trace lines with prefixes or indentation
// still match.
bool Has(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Formats a result for gtest output and dereferences the failure only when the test did not pass.
std::string Describe(const TTestResult& r) {
  if (r.Passed()) return "passed";
  const TStepFailure& f = *r.failure;
  std::string text = "line " + std::to_string(f.line) + " " + f.step + ": " + f.message + " (expected " +
                     f.expected + ", actual " + f.actual + ")";
  for (const auto& line : f.trace) text += "\n  " + line;
  return text;
}

// Runs the one test of a scenario text against a project folder.
TTestResult RunOne(const std::string& folder, const std::string& text,
                   std::function<void(TQXBuilder&)> on_host_ready = {}) {
  // The file name only appears in error messages. A fresh runner is built for each call, so no
  // state carries over between calls.
  const TScenario scenario = ParseScenario("t.scenario", text);
  TScenarioRunner runner(folder);
  // The hook lets a test change the loaded host before the steps run; an empty function means no
  // change.
  runner.OnHostReady = std::move(on_host_ready);
  return runner.Run(scenario.tests.at(0));
}

// Covers a BOM, CRLF and LF line ends, keywords in any case, and spaces around '=' and between
// words.
TEST(ScenarioFile, ReadsTestsOptionsAndValues) {
  const TScenario s = ParseScenario("a/b.scenario",
                                    "\xEF\xBB\xBF# comment\r\n"
                                    "Scenario=Looks\r\n"
                                    "Test=First\r\n"
                                    "Arguments=http://x/, second\r\n"
                                    "Screen=800, 600\r\n"
                                    "  command = Main Web, Main Dialog, Set State, Compact,640,420\n"
                                    "wait=1.5s\n"
                                    "EXPECT   state=Compact\n"
                                    "Expect Place=Back, -3, 54\n"
                                    "Expect Closed\n"
                                    "end\n"
                                    "Test=Second\n"
                                    "Expect Answer=\n");
  EXPECT_EQ(s.title, "Looks");
  ASSERT_EQ(s.tests.size(), 2u);
  const TScenarioTest& t = s.tests[0];
  EXPECT_EQ(t.name, "First");
  EXPECT_EQ(t.line, 3);
  EXPECT_EQ(t.arguments, (std::vector<std::string>{"http://x/", "second"}));
  EXPECT_EQ(t.screen_width, 800);
  ASSERT_EQ(t.steps.size(), 5u);
  // The page's command text keeps its own commas.
  EXPECT_EQ(t.steps[0].kind, StepKind::Command);
  // Only the first comma splits: the object name, then the rest taken verbatim, with only the
  // space after the comma dropped.
  EXPECT_EQ(t.steps[0].args, (std::vector<std::string>{"Main Web", "Main Dialog, Set State, Compact,640,420"}));
  EXPECT_EQ(t.steps[0].line, 6);
  // '1.5s' is stored in milliseconds.
  EXPECT_EQ(t.steps[1].number, 1500);
  EXPECT_EQ(t.steps[2].kind, StepKind::ExpectState);
  // For Expect Place, number holds the left edge and number2 the top; a negative left is accepted.
  EXPECT_EQ(t.steps[3].number, -3);
  EXPECT_EQ(t.steps[3].number2, 54);
  EXPECT_EQ(t.steps[4].kind, StepKind::ExpectClosed);
  // An empty value after '=' gives one empty argument, not an empty list.
  EXPECT_EQ(s.tests[1].steps[0].args, std::vector<std::string>{""});
  // Without Scenario= the file's name is the title.
  EXPECT_EQ(ParseScenario("x/demo.scenario", "Test=a\nExpect Closed\n").title, "demo.scenario");
}

TEST(ScenarioFile, ABrokenLineIsNamedWithItsFileAndLine) {
  struct Case {
    const char* text;
    int line;
    const char* message;
  } cases[] = {
      {"Test=a\nExpect State=N\nFrobnicate=1\n", 3, "unknown line 'Frobnicate'"},
      {"Test=a\nExpect Sate=N\n", 2, "unknown line 'Expect Sate'"},
      {"Click=Back\nTest=a\nExpect State=N\n", 1, "'Click=Back' comes before the first Test="},
      {"Test=a\nExpect Place=Back, 1\n", 2, "write Expect Place=object, left, top"},
      {"Test=a\nExpect Place=Back, 1, x\n", 2, "write Expect Place=object, left, top"},
      {"Test=a\nWait=soon\nExpect State=N\n", 2, "not a time"},
      {"Test=a\nResize=0, 10\nExpect State=N\n", 2, "at least 1 by 1"},
      {"Test=a\nClick=\nExpect State=N\n", 2, "write Click=button"},
      {"Test=a\nExpect Closed=yes\n", 2, "Expect Closed takes no value"},
      {"Test=a\nExpect Started=\n", 2, "the program is missing"},
      {"Test=a\nClick=Back\nTest=b\nExpect State=N\n", 1, "test 'a' checks nothing"},
      {"Test=\n", 1, "a test needs a name"},
      {"Test=a\nClick=B\nArguments=x\nExpect State=N\n", 3, "come before the test's first step"},
      {"Test=a\nExpect State=N\nScenario=late\n", 3, "Scenario= belongs before the first Test="},
      {"end\n", 1, "'end' without a Test="},
      {"# only a comment\n", 1, "the scenario holds no Test= line"},
  };
  for (const Case& c : cases) {
    try {
      // ADD_FAILURE is reached only when parsing does not throw.
      ParseScenario("dir/broken.scenario", c.text);
      ADD_FAILURE() << "read without an error: " << c.text;
    } catch (const ScenarioError& e) {
      EXPECT_EQ(e.Line(), c.line) << c.text;
      EXPECT_NE(std::string(e.what()).find("dir/broken.scenario:" + std::to_string(c.line) + ": "), std::string::npos)
          << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(ScenarioRunner, TheDemoScenarioPasses) {
  // A single runner is reused for every test in the demo scenario. Requiring at least ten tests
  // keeps a short or empty read from passing without checking anything.
  const TScenario s = ReadScenario(kDemo + "tests/demo.scenario");
  TScenarioRunner runner(kDemo);
  ASSERT_GE(s.tests.size(), 10u);
  for (const auto& test : s.tests) {
    const TTestResult r = runner.Run(test);
    EXPECT_TRUE(r.Passed()) << test.name << ": " << Describe(r);
  }
}

TEST(ScenarioRunner, AFailedExpectationGivesExpectedActualAndWhatTheStepDid) {
  // Lines: 1 Test=x, 2 Expect, 3 Navigate, 4 Title, 5 the failing Expect, 6 never reached.
  const TTestResult r = RunOne(kDemo,
                               "Test=x\n"
                               "Expect State=Normal\n"
                               "Navigate=Main Web, do-guide.htm\n"
                               "Title=Main Web, Elsewhere\n"
                               "Expect State=Compact\n"
                               "Expect State=Normal\n");
  ASSERT_FALSE(r.Passed());
  const TStepFailure& f = *r.failure;
  EXPECT_EQ(f.line, 5);
  EXPECT_EQ(f.step, "Expect State=Compact");
  EXPECT_TRUE(f.compared);
  EXPECT_EQ(f.expected, "Compact");
  EXPECT_EQ(f.actual, "Normal");
  EXPECT_EQ(r.steps_run, 3);
  // The events since the last expectation, each with what it caused.
  EXPECT_TRUE(Has(f.trace, "3: Navigate=Main Web, do-guide.htm")) << Describe(r);
  EXPECT_TRUE(Has(f.trace, "Guide: Show")) << Describe(r);
  EXPECT_TRUE(Has(f.trace, "4: Title=Main Web, Elsewhere")) << Describe(r);
  EXPECT_FALSE(Has(f.trace, "(start)")) << Describe(r);
}

TEST(ScenarioRunner, WhatAUserCannotDoFailsTheStep) {
  struct Case {
    const char* steps;
    const char* message;
  } cases[] = {
      {"Click=GuideClose\n", "cannot click \"GuideClose\": it is not shown"},
      {"Navigate=Main Web, scans.htm\nClick=Back\nClick=Back\n", "cannot click \"Back\": it is disabled"},
      {"Click=Title\n", "\"Title\" is not a button"},
      {"Navigate=Nowhere, x.htm\n", "the project has no object named \"Nowhere\""},
      {"Type=Switch, text\n", "\"Switch\" is not an edit field"},
      {"Click=Close\nClick=Switch\n", "the application has ended"},
      {"Expect Cancelled\n", "no Navigate= or Frame= event came before"},
      {"Expect Answer=x\n", "no Command= or GetValue= event came before"},
  };
  for (const Case& c : cases) {
    // The appended expectation keeps the parser from rejecting a test that checks nothing. The
    // failure has to come from the step under test before it.
    const TTestResult r = RunOne(kDemo, std::string("Test=x\n") + c.steps + "Expect State=Normal\n");
    ASSERT_FALSE(r.Passed()) << c.steps;
    EXPECT_NE(r.failure->message.find(c.message), std::string::npos) << c.steps << Describe(r);
    // compared is false because the step could not be performed, not because a value differed.
    EXPECT_FALSE(r.failure->compared) << c.steps;
  }
}

// The scenario has no model of its own of what a command does: the click
// runs the runtime's press action, so changing what that action does in the
// running host changes the outcome.
TEST(ScenarioRunner, TheOutcomeFollowsWhatTheRuntimesCommandDoes) {
  const std::string text =
      "Test=x\nClick=Switch\nExpect State=Compact\nExpect Size=Main Dialog, 640, 420\n";
  EXPECT_TRUE(RunOne(kDemo, text).Passed());

  // dynamic_cast on a reference throws std::bad_cast if Switch is not a TBButton.
  const TTestResult changed = RunOne(kDemo, text, [](TQXBuilder& host) {
    auto& action = dynamic_cast<TBButton&>(*host.FindObject("Switch")).PressAction();
    // The states re-read the switch's parameter, never its command.
    action.Command = "Max";
  });
  ASSERT_FALSE(changed.Passed());
  EXPECT_EQ(changed.failure->line, 3);
  EXPECT_EQ(changed.failure->actual, "Normal");
  EXPECT_TRUE(Has(changed.failure->trace, "action: Main Dialog: Max")) << Describe(changed);
}

TEST(ScenarioRunner, ProgramsAndDocumentsAreRecordedNotStarted) {
  testsupport::TempFolder project;
  // The script would leave tool.sh.ran beside itself if it were run; that file's absence shows it
  // was only recorded.
  project.Write("tool.sh", "#!/bin/sh\ntouch \"$0.ran\"\n", true);
  project.Write("Config.WEX",
                "Vellumkite=V3.0\r\nx\r\n"
                "Object=MainDialog\r\nWidth=300\r\nHeight=200\r\nNormalState=Normal\r\nend\r\n"
                "Object=Web\r\nStartpage=file://<_currentdir_>/index.htm\r\nVisible=1\r\n"
                "Object=Hooks\r\nHook=run-tool\r\nScan\r\nSource=URL\r\nFuzzy=1\r\nCancel=1\r\n"
                "Target=Main Dialog\r\nCommand=Exec Program\r\nParameter=<_currentdir_>/tool.sh one two\r\nend\r\n"
                "Hook=open-doc\r\nScan\r\nSource=URL\r\nFuzzy=1\r\nCancel=1\r\n"
                "Target=Main Dialog\r\nCommand=Exec Program\r\nParameter=http://docs.example/\r\nend\r\nend\r\nend\r\n");
  const std::string head = "Test=x\nExpect Nothing Started\nNavigate=Main Web, run-tool\nExpect Cancelled\n";
  // Both a name relative to the project and one written with <_currentdir_> match. The later
  // Expect Nothing Started still passes, so a matched start no longer counts as started.
  EXPECT_TRUE(RunOne(project.Path(), head + "Expect Started=tool.sh, one, two\nExpect Nothing Started\n").Passed());
  EXPECT_TRUE(RunOne(project.Path(), head + "Expect Started=<_currentdir_>/tool.sh, one, two\n").Passed());
  EXPECT_FALSE(std::filesystem::exists(project.File("tool.sh.ran")));

  const TTestResult wrong_args = RunOne(project.Path(), head + "Expect Started=tool.sh, one\n");
  ASSERT_FALSE(wrong_args.Passed());
  EXPECT_EQ(wrong_args.failure->expected, "tool.sh \"one\"");
  // The actual value shows the resolved path, the project folder joined directly to the name, with
  // each argument quoted.
  EXPECT_EQ(wrong_args.failure->actual, project.Path() + "tool.sh \"one\" \"two\"");
  // Without an Expect Started in between, the start recorded by run-tool makes this expectation
  // fail.
  const TTestResult started = RunOne(project.Path(), head + "Expect Nothing Started\n");
  ASSERT_FALSE(started.Passed());
  EXPECT_EQ(started.failure->expected, "nothing started");

  // A URL given to Exec Program is expected to be recorded as opened, not started.
  EXPECT_TRUE(RunOne(project.Path(),
                     "Test=x\nNavigate=Main Web, open-doc\nExpect Opened=http://docs.example/\nExpect Nothing Started\n")
                  .Passed());
}

TEST(ScenarioRunner, AProjectThatDoesNotLoadFailsAtTheTestsLine) {
  testsupport::TempFolder empty;
  const TTestResult r = RunOne(empty.Path(), "\nTest=x\nExpect State=Normal\n");
  ASSERT_FALSE(r.Passed());
  EXPECT_EQ(r.failure->line, 2);
  EXPECT_NE(r.failure->message.find("the project does not load"), std::string::npos) << r.failure->message;
}

TEST(ScenarioReport, EveryFormatCarriesTheFailure) {
  // The results are built by hand, so only the report formatting is tested. The second test's name
  // holds <, & and quotes to check escaping.
  std::vector<TScenarioResults> runs(1);
  runs[0].scenario = ParseScenario("s/demo.scenario", "Scenario=Demo\nTest=good\nExpect Closed\nTest=bad <one> & \"two\"\nExpect State=Compact\n");
  runs[0].tests.push_back({"good", 2, std::nullopt, 1, 0.001});
  TStepFailure f{5, "Expect State=Compact", "another state is applied", true, "Compact", "Normal", {"4: Click=Switch", "  action: x"}};
  runs[0].tests.push_back({"bad <one> & \"two\"", 4, f, 0, 0.002});

  const std::string people = PeopleReport(runs);
  EXPECT_NE(people.find("  ok    good\n"), std::string::npos) << people;
  EXPECT_NE(people.find("  FAIL  bad <one> & \"two\"\n        s/demo.scenario:5: Expect State=Compact\n"), std::string::npos) << people;
  EXPECT_NE(people.find("expected: Compact\n          actual:   Normal\n"), std::string::npos) << people;
  EXPECT_NE(people.find("4: Click=Switch"), std::string::npos) << people;
  EXPECT_NE(people.find("2 tests: 1 passed, 1 failed"), std::string::npos) << people;

  const std::string tap = TapReport(runs);
  // rfind with position 0 matches only at the start, which makes this a prefix check on the TAP
  // header, plan and first results.
  EXPECT_EQ(tap.rfind("TAP version 13\n1..2\nok 1 - Demo: good\nnot ok 2 - Demo: bad <one> & \"two\"\n  ---\n", 0), 0u) << tap;
  EXPECT_NE(tap.find("  at: \"s/demo.scenario:5\"\n"), std::string::npos) << tap;
  EXPECT_NE(tap.find("  actual: \"Normal\"\n"), std::string::npos) << tap;
  EXPECT_NE(tap.find("    - \"  action: x\"\n  ...\n"), std::string::npos) << tap;

  const std::string xml = JUnitReport(runs);
  EXPECT_NE(xml.find("<testsuites tests=\"2\" failures=\"1\">"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<testcase classname=\"Demo\" name=\"good\" file=\"s/demo.scenario\" line=\"2\""), std::string::npos) << xml;
  // JUnit output escapes the name as XML, while the people report keeps it raw.
  EXPECT_NE(xml.find("name=\"bad &lt;one&gt; &amp; &quot;two&quot;\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("<failure message=\"another state is applied\" type=\"expectation\">"), std::string::npos) << xml;
}

}  // namespace
}  // namespace ambrelet
