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
    Load("Object=GlobalVars\nWhere=Second\nend\n"
         "Object=Web\nObject=Hooks\n"
         "Hook=go.htm\nObject=Hook\nSource=URL\nFuzzy=1\nCancel=1\n"
         "Target=Main Dialog\nCommand=Set State\nParameter=<_Where_>\nend\n"
         "Hook=zoom.htm\nObject=Hook\nSource=URL\nFuzzy=1\n"
         "Target=Main Web\nCommand=Zoom\nParameter=big\nend\n"
         "end\nend\n"
         "Object=State\nName=Second\nendState\n");
  }
  void TearDown() override { trace::Enable(false); }

  std::string Navigate(const std::string& url) {
    ::testing::internal::CaptureStderr();
    bool cancel = false;
    Host().MainWeb().Hooks().ScanUrl(url, cancel);
    return ::testing::internal::GetCapturedStderr();
  }
};

TEST_F(TraceTest, ShowsScanActionAndStateInOrder) {
  trace::Enable(true);
  EXPECT_EQ(Navigate("http://site/go.htm"),
            "trace: scan: \"go.htm\" fired on URL \"http://site/go.htm\", cancels the navigation\n"
            "trace: action: Main Dialog: Set State \"Second\"\n"
            "trace: state: Second\n");
  EXPECT_EQ(Host().CurrentStateName, "Second");
}

TEST_F(TraceTest, ShowsTheFailureTheGuardSwallows) {
  trace::Enable(true);
  EXPECT_EQ(Navigate("http://site/zoom.htm"),
            "trace: scan: \"zoom.htm\" fired on URL \"http://site/zoom.htm\"\n"
            "trace: action: Main Web: Zoom \"big\"\n"
            "trace: failed: Main Web: Zoom: 'big' is not a valid integer value\n");
}

TEST_F(TraceTest, OffWritesNothingAndChangesNothing) {
  EXPECT_EQ(Navigate("http://site/go.htm"), "");
  EXPECT_EQ(Host().CurrentStateName, "Second");
  EXPECT_EQ(Navigate("http://site/zoom.htm"), "");
}

TEST(TraceEnvironment, OnlyANonZeroValueTurnsItOn) {
  for (const auto& [value, on] : {std::pair{"1", true}, {"yes", true}, {"0", false}, {"", false}}) {
    trace::Enable(false);
    ::setenv("AMBRELET_TRACE", value, 1);
    trace::EnableFromEnvironment();
    EXPECT_EQ(trace::Tracing(), on) << "AMBRELET_TRACE=" << value;
  }
  ::unsetenv("AMBRELET_TRACE");
  trace::Enable(false);
}

}  // namespace
}  // namespace ambrelet
