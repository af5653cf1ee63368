// Scans: which scans an address, a status text or a title reaches, in
// which order, and what they decide.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BehaviourFixture.h"
#include "behaviour/TBHookAction.h"
#include "behaviour/TBHooks.h"
#include "runtime/TBLabel.h"
#include "runtime/TBMainWeb.h"
#include "runtime/TBToolWeb.h"

namespace ambrelet {
namespace {

// Every scan of the main view navigates the additional view "Log" to a
// text naming the scan and the event text it saw, so the order of the
// scans and their <_scan_> values show in Log's operations.
std::string Scan(const std::string& hook, const std::string& source, const std::string& tag,
                 const std::string& extra = "") {
  return "Hook=" + hook + "\nObject=Hook\nSource=" + source + "\n" + extra +
         "Target=Log\nCommand=Navigate to Target\nParameter=" + tag + ":<_scan_>\nend\n";
}

class ScansTest : public testing::HostTest {
 protected:
  void LoadScans(const std::string& scans) {
    Load("Object=Toolweb\nName=Log\nend\nObject=Label\nName=StatusLine\nStyle=Status\nend\n"
         "Object=Label\nName=TitleLine\nStyle=Page Title\nend\n"
         "Object=Web\nObject=Hooks\n" + scans + "end\nend");
  }
  fake::FakeBrowser& Log() { return static_cast<fake::FakeBrowser&>(Object<TBToolWeb>("Log").Browser()); }
  TBHooks& Hooks() { return Host().MainWeb().Hooks(); }
  // The scan tags that fired since the last call.
  std::vector<std::string> Fired() {
    std::vector<std::string> out;
    for (const auto& op : Log().ops) out.push_back(op.substr(std::string("Navigate ").size()));
    Log().ops.clear();
    return out;
  }
};

TEST_F(ScansTest, ReadsScansWithTheirKeys) {
  LoadScans(Scan("logout.asp", "URL", "a", "Fuzzy=1\nCancel=1\n") + "Stray=line\n" +
            Scan("x=y", "Silent Status", "b", "Fuzzy=yes\nCancel=0\n") +
            // The line after "Hook=" is the scan's header and is never read.
            "Hook=header\nSource=URL\nTarget=Log\nend\n");
  const auto& scans = Hooks().Scans();
  ASSERT_EQ(scans.size(), 3u);
  EXPECT_EQ(scans[2].second->Source, "");
  EXPECT_EQ(scans[2].second->Target, "Log");
  EXPECT_EQ(scans[0].first, "logout.asp");
  const TBHookAction& first = *scans[0].second;
  EXPECT_TRUE(first.Fuzzy);
  EXPECT_TRUE(first.Cancel);
  EXPECT_EQ(first.Source, "URL");
  EXPECT_EQ(first.Target, "Log");
  EXPECT_EQ(&first.HookList(), &Hooks());
  const TBHookAction& second = *scans[1].second;
  EXPECT_EQ(second.MatchText(), "x=y");
  EXPECT_FALSE(second.Fuzzy);  // only exactly "1" is true
  EXPECT_FALSE(second.Cancel);
}

TEST_F(ScansTest, MatchingAndSources) {
  LoadScans(Scan("logout", "URL", "fuzzy", "Fuzzy=1\n") + Scan("logout", "URL", "exact") +
            Scan("", "URL", "empty-fuzzy", "Fuzzy=1\n") + Scan("", "Status Change", "empty-status") +
            Scan("Logout", "URLs and more", "case", "Fuzzy=1\n") +
            Scan("logout", "url", "lower-source", "Fuzzy=1\n"));
  struct Case {
    const char* url;
    std::vector<std::string> fired;
  };
  const Case cases[] = {
      {"http://x/logout.asp", {"fuzzy:http://x/logout.asp"}},
      {"logout", {"fuzzy:logout", "exact:logout"}},
      {"logoutx", {"fuzzy:logoutx"}},
      {"http://x/Logout", {"case:http://x/Logout"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    bool cancel = false;
    Hooks().ScanUrl(c.url, cancel);
    EXPECT_EQ(Fired(), c.fired) << c.url;
  }
  // An empty exact match text catches an empty status text, once it
  // differs from the last one.
  std::string last = "something";
  Hooks().ScanStatus("", last);
  EXPECT_EQ(Fired(), std::vector<std::string>{"empty-status:"});
}

TEST_F(ScansTest, TheLastMatchingUrlScanDecidesCancel) {
  LoadScans(Scan("a", "URL", "cancels", "Fuzzy=1\nCancel=1\n") + Scan("b", "URL", "lets-go", "Fuzzy=1\n") +
            Scan("c", "URL", "cancels-too", "Fuzzy=1\nCancel=1\n"));
  struct Case {
    const char* url;
    bool cancel_in;
    bool cancel_out;
    std::vector<std::string> fired;
  };
  const Case cases[] = {
      {"ab", false, false, {"cancels:ab", "lets-go:ab"}},
      {"ac", false, true, {"cancels:ac", "cancels-too:ac"}},
      {"b", true, false, {"lets-go:b"}},
      {"xyz", true, true, {}},   // no match: unchanged
      {"xyz", false, false, {}},
  };
  for (const auto& c : cases) {
    bool cancel = c.cancel_in;
    Hooks().ScanUrl(c.url, cancel);
    EXPECT_EQ(cancel, c.cancel_out) << c.url;
    EXPECT_EQ(Fired(), c.fired) << c.url;
  }
}

TEST_F(ScansTest, NoUrlScanDuringStartupButEventTextIsSet) {
  LoadScans(Scan("start", "URL", "s", "Fuzzy=1\nCancel=1\n"));
  Host().StartupNavigation = true;
  bool cancel = false;
  Hooks().ScanUrl("http://start/", cancel);
  EXPECT_FALSE(cancel);
  EXPECT_TRUE(Fired().empty());
  EXPECT_EQ(Hooks().EventText, "http://start/");
  Host().StartupNavigation = false;
  Hooks().ScanUrl("http://start/", cancel);
  EXPECT_TRUE(cancel);
  EXPECT_EQ(Fired(), std::vector<std::string>{"s:http://start/"});
}

TEST_F(ScansTest, ScansAppendedDuringAPassWaitForTheNextEvent) {
  // The first title scan applies a state that declares a second scan for
  // the same title: it is not tested in the pass that appended it.
  Load("Object=Toolweb\nName=Log\nend\n"
       "Object=Web\nObject=Hooks\nHook=Home\nObject=Hook\nSource=Title Change\n"
       "Target=Main Dialog\nCommand=Set State\nParameter=More\nend\nend\nend\n"
       "Object=State\nName=More\nObject=Web\nObject=Hooks\n" +
       Scan("Home", "Title Change", "late") + "end\nend\nendState");
  Web().FireTitle("Home");
  EXPECT_TRUE(Fired().empty());
  ASSERT_EQ(Hooks().Scans().size(), 2u);
  Web().FireTitle("Other");
  Web().FireTitle("Home");
  EXPECT_EQ(Fired(), std::vector<std::string>{"late:Home"});
  EXPECT_EQ(Hooks().Scans().size(), 2u);
}

TEST_F(ScansTest, AScanWhoseStateDeclaresItAgainEnds) {
  // Each title scan applies the state that declares it: one pass runs it
  // once and the list does not grow.
  const std::string self = "Hook=T\nObject=Hook\nSource=Title Change\nTarget=Main Dialog\n"
                           "Command=Set State\nParameter=Loop\nend\n";
  Load("Object=Web\nObject=Hooks\n" + self + "end\nend\n"
       "Object=State\nName=Loop\nObject=Web\nObject=Hooks\n" + self + "end\nend\nendState");
  for (const char* title : {"T", "x", "T", "y", "T"}) Web().FireTitle(title);
  EXPECT_EQ(Hooks().Scans().size(), 2u);
  EXPECT_EQ(Host().CurrentStateName, "Loop");
}

TEST_F(ScansTest, StatusAndTitleRunOncePerChange) {
  LoadScans(Scan("busy", "Silent Status", "silent") + Scan("busy", "Status Change", "loud") +
            Scan("ready", "Status Change", "ready") + Scan("Home", "Title Change", "title") +
            Scan("Home", "title change", "never"));
  std::string last_status;
  EXPECT_TRUE(Hooks().ScanStatus("busy", last_status));
  EXPECT_EQ(last_status, "busy");
  EXPECT_EQ(Fired(), (std::vector<std::string>{"silent:busy", "loud:busy"}));
  // The same text again: nothing runs, nothing is silent.
  EXPECT_FALSE(Hooks().ScanStatus("busy", last_status));
  EXPECT_TRUE(Fired().empty());
  EXPECT_EQ(Hooks().EventText, "busy");
  EXPECT_FALSE(Hooks().ScanStatus("ready", last_status));
  EXPECT_EQ(Fired(), std::vector<std::string>{"ready:ready"});

  std::string last_title;
  Hooks().ScanTitle("Home", last_title);
  Hooks().ScanTitle("Home", last_title);
  EXPECT_EQ(Fired(), std::vector<std::string>{"title:Home"});
  EXPECT_EQ(last_title, "Home");
}

// A scan whose action navigates fires a nested before-navigate: its pass
// overwrites EventText, so a later scan of the outer pass sees the nested
// address in <_scan_>, while it is still matched against the outer one.
TEST_F(ScansTest, NestedEventsOverwriteTheScanText) {
  LoadScans("Hook=first\nObject=Hook\nSource=URL\nFuzzy=1\nTarget=Main Web\n"
            "Command=Navigate to Target\nParameter=second-page\nend\n" +
            Scan("first", "URL", "later", "Fuzzy=1\n") + Scan("second", "URL", "nested", "Fuzzy=1\n"));
  Web().Navigate("first-page");
  EXPECT_EQ(Fired(), (std::vector<std::string>{"nested:second-page", "later:second-page"}));
  // Both navigations went through; the nested one came first.
  EXPECT_EQ(Web().history, (std::vector<std::string>{"second-page", "first-page"}));
}

// An additional view puts its address into the scan text before each
// scan, so a later scan sees its own event's address even after a nested
// navigation of the same view.
TEST_F(ScansTest, AnAdditionalViewRefreshesTheScanTextPerScan) {
  Load("Object=Toolweb\nName=Log\nend\nObject=Toolweb\nName=Side\nObject=Hooks\n"
       "Hook=first\nObject=Hook\nSource=URL\nFuzzy=1\nTarget=Side\n"
       "Command=Navigate to Target\nParameter=second-page\nend\n" +
       Scan("page", "URL", "later", "Fuzzy=1\n") + "end\nend");
  auto& side = static_cast<fake::FakeBrowser&>(Object<TBToolWeb>("Side").Browser());
  side.Navigate("first-page");
  // The nested event's pass, then the outer pass with its own address.
  EXPECT_EQ(Fired(), (std::vector<std::string>{"later:second-page", "later:first-page"}));
  EXPECT_EQ(Object<TBToolWeb>("Side").Hooks().EventText, "first-page");

  // During start-up the text is not touched at all.
  Host().StartupNavigation = true;
  side.Navigate("third-page");
  Host().StartupNavigation = false;
  EXPECT_EQ(Object<TBToolWeb>("Side").Hooks().EventText, "first-page");
  EXPECT_TRUE(Fired().empty());
}

TEST_F(ScansTest, AScanOpensTheEventAddressInAnotherView) {
  LoadScans(Scan("special", "URL", "x", "Fuzzy=1\nCancel=1\n"));
  Web().Navigate("http://site/special/page");
  EXPECT_EQ(Log().history, std::vector<std::string>{"x:http://site/special/page"});
  EXPECT_TRUE(Web().history.empty());
}

}  // namespace
}  // namespace ambrelet
