// The authors' trace: what it writes for scans, actions, states and the
// failures the command guard swallows, and that it writes nothing when off.

#include <gtest/gtest.h>

#include <string>

#include "BehaviourFixture.h"
#include "behaviour/TBHooks.h"
#include "base/Trace.h"
#include "runtime/TBMainWeb.h"

namespace ambrelet {
namespace {

class TraceTest : public testing::HostTest {
 protected:
  void SetUp() override {
    // go.htm sets the state named by the variable <_Where_>, which is Second. zoom.htm passes a
    // non-integer, and the remaining scans name misspelt commands or targets.
    Load("Object=GlobalVars\nWhere=Second\nend\n"
         "Object=Web\nObject=Hooks\n"
         "Hook=go.htm\nObject=Hook\nSource=URL\nFuzzy=1\nCancel=1\n"
         "Target=Main Dialog\nCommand=Set State\nParameter=<_Where_>\nend\n"
         "Hook=zoom.htm\nObject=Hook\nSource=URL\nFuzzy=1\n"
         "Target=Main Web\nCommand=Zoom\nParameter=big\nend\n"
         "Hook=typo.htm\nObject=Hook\nSource=URL\nFuzzy=1\nTarget=Main Dialog\nCommand=Exitt\nend\n"
         "Hook=nobody.htm\nObject=Hook\nSource=URL\nFuzzy=1\nTarget=Main Wbe\nCommand=Back\nend\n"
         "Hook=panel.htm\nObject=Hook\nSource=URL\nFuzzy=1\nTarget=P\nCommand=Shwo\nend\n"
         "Hook=edit.htm\nObject=Hook\nSource=URL\nFuzzy=1\nTarget=E\nCommand=Set Txt\nend\n"
         "Hook=label.htm\nObject=Hook\nSource=URL\nFuzzy=1\nTarget=L\nCommand=Show\nend\n"
         "end\nend\n"
         "Object=Panel\nName=P\nend\n"
         "Object=Edit\nName=E\nend\n"
         "Object=Label\nName=L\nend\n"
         "Object=State\nName=Second\nendState\n");
  }
  // Turning the trace off keeps it from writing into later tests.
  void TearDown() override { trace::Enable(false); }

  // Calls ScanUrl directly, with no browser involved, and returns what the trace wrote to stderr
  // meanwhile.
  std::string Navigate(const std::string& url) {
    ::testing::internal::CaptureStderr();
    bool cancel = false;
    Host().MainWeb().Hooks().ScanUrl(url, cancel);
    return ::testing::internal::GetCapturedStderr();
  }
};

TEST_F(TraceTest, ShowsScanActionAndStateInOrder) {
  trace::Enable(true);
  // The lines follow the order scan, action, state, and the action shows its parameter after
  // variable expansion.
  EXPECT_EQ(Navigate("http://site/go.htm"),
            "trace: scan: \"go.htm\" fired on URL \"http://site/go.htm\", cancels the navigation\n"
            "trace: action: Main Dialog: Set State \"Second\"\n"
            "trace: state: Second\n");
  EXPECT_EQ(Host().CurrentStateName, "Second");
}

TEST_F(TraceTest, ShowsTheFailureTheGuardSwallows) {
  trace::Enable(true);
  // The failure is written after the action line, and the navigation goes on without an exception
  // reaching this test.
  EXPECT_EQ(Navigate("http://site/zoom.htm"),
            "trace: scan: \"zoom.htm\" fired on URL \"http://site/zoom.htm\"\n"
            "trace: action: Main Web: Zoom \"big\"\n"
            "trace: failed: Main Web: Zoom: 'big' is not a valid integer value\n");
}

// The dispatch's answer: a command no kind has, or a target no object is
// named, is a failure the author sees, whatever the target's kind.
TEST_F(TraceTest, ShowsCommandsAndTargetsThatDoNothing) {
  trace::Enable(true);
  // Entries are matched as substrings with find, so other trace lines may surround them. Only the
  // unknown-target entry includes its line end.
  const std::pair<const char*, const char*> cases[] = {
      {"typo.htm", "trace: failed: Main Dialog: Exitt: no such command for the MainDialog \"Main Dialog\""},
      {"nobody.htm", "trace: failed: Main Wbe: Back: no object is named \"Main Wbe\"\n"},
      {"panel.htm", "trace: failed: P: Shwo: no such command for the Panel \"P\""},
      {"edit.htm", "trace: failed: E: Set Txt: no such command for the Edit \"E\""},
      {"label.htm", "trace: failed: L: Show: no such command for the Label \"L\""},
  };
  for (const auto& [page, failure] : cases) {
    const std::string trace = Navigate(std::string("http://site/") + page);
    EXPECT_NE(trace.find(failure), std::string::npos) << page << "\n" << trace;
  }
}

TEST_F(TraceTest, OffWritesNothingAndChangesNothing) {
  // With the trace off nothing is written, yet the scan still applies the state.
  EXPECT_EQ(Navigate("http://site/go.htm"), "");
  EXPECT_EQ(Host().CurrentStateName, "Second");
  EXPECT_EQ(Navigate("http://site/zoom.htm"), "");
}

TEST(TraceEnvironment, OnlyANonZeroValueTurnsItOn) {
  // "1" and "yes" turn the trace on, while "0" and "" leave it off. Enable(false) before each case
  // keeps the previous case from leaking into it.
  for (const auto& [value, on] : {std::pair{"1", true}, {"yes", true}, {"0", false}, {"", false}}) {
    trace::Enable(false);
    ::setenv("AMBRELET_TRACE", value, 1);
    trace::EnableFromEnvironment();
    EXPECT_EQ(trace::Tracing(), on) << "AMBRELET_TRACE=" << value;
  }
  ::unsetenv("AMBRELET_TRACE");
  // The variable is removed and the trace turned off, so later tests start untraced.
  trace::Enable(false);
}

}  // namespace
}  // namespace ambrelet
