// What the web views decide on their browsers' events: address bars,
// forwarding, new windows, labels, history buttons and the page's wishes
// for the host window.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BehaviourFixture.h"
#include "behaviour/CommandExecutor.h"
#include "runtime/TBButton.h"
#include "runtime/TBEdit.h"
#include "runtime/TBLabel.h"
#include "runtime/TBMainWeb.h"
#include "runtime/TBToolWeb.h"

namespace ambrelet {
namespace {

const char kProject[] = R"(Object=MainDialog
NormalState=Tools
PoppedState=Popped
end
Object=Toolweb
Name=Side
Forward=1
end
Object=Toolweb
Name=Plain
end
Object=Edit
Name=MainBar
Style=Addressbar Main Web
end
Object=Edit
Name=SideBar
Style=Addressbar Side
end
Object=Label
Name=TitleLabel
Style=Page Title
end
Object=Label
Name=StatusLabel
Style=Status
end
Object=Label
Name=OtherLabel
Style=Plain
end
Object=Button
Name=BackButton
Object=Action
Target=Main Web
Command=Back
end
end
Object=Button
Name=ForwardButton
Object=Action
Target=Main Web
Command=Forward
end
end
Object=Button
Name=SideBack
Object=Action
Target=Side
Command=Back
end
end
Object=Web
Left=3
Top=4
Width=100
Height=50
Object=Hooks
Hook=quiet
Object=Hook
Source=Silent Status
end
Hook=blocked
Object=Hook
Source=URL
Fuzzy=1
Cancel=1
end
end
end
Object=State
Name=Tools
endState
Object=State
Name=Popped
endState)";

class WebViewEventsTest : public testing::HostTest {
 protected:
  void SetUp() override { Load(kProject); }
  fake::FakeBrowser& View(const std::string& name) {
    return static_cast<fake::FakeBrowser&>(Object<TBToolWeb>(name).Browser());
  }
  fake::FakeLabel& Label(const std::string& name) {
    return static_cast<fake::FakeLabel&>(Object<TBLabel>(name).Control());
  }
  std::string BarText(const std::string& name) { return Object<TBEdit>(name).Control()->Text(); }
  bool Enabled(const std::string& button) { return Object<TBButton>(button).IsEnabled(); }
};

TEST_F(WebViewEventsTest, AddressBarsFollowTheirOwnBrowsersTopLevelNavigations) {
  Web().Navigate("http://a/");
  EXPECT_EQ(BarText("MainBar"), "http://a/");
  EXPECT_EQ(BarText("SideBar"), "");
  // A named frame's navigation and a cancelled one leave the bars alone.
  EXPECT_FALSE(Web().FireBeforeNavigate("http://frame/", "menu"));
  Web().Navigate("http://blocked/");
  EXPECT_EQ(BarText("MainBar"), "http://a/");
  EXPECT_EQ(Web().LocationURL(), "http://a/");
  // A completed navigation places the web panel.
  EXPECT_EQ(Host().WebPanel().GetBounds(), Rect::FromBounds(3, 4, 100, 50));
}

// Forwarding depends on the order of the view's navigations, so it is
// checked with a browser that reports them at once and with one that
// reports them on a later pump, as WebKit does.
class ForwardingTest : public WebViewEventsTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    platform_.asynchronous = GetParam();
    WebViewEventsTest::SetUp();
  }
  void Open(fake::FakeBrowser& browser, const std::string& url) {
    browser.Navigate(url);
    platform_.Pump();
  }
};

TEST_P(ForwardingTest, AForwardingViewKeepsItsStartPageAndSendsLinksToTheMainView) {
  auto& side = Object<TBToolWeb>("Side");
  side.FirstNavigation = true;
  Open(View("Side"), "start.htm");
  EXPECT_FALSE(side.FirstNavigation);
  EXPECT_EQ(View("Side").history, std::vector<std::string>{"start.htm"});
  EXPECT_EQ(BarText("SideBar"), "start.htm");
  EXPECT_TRUE(Web().history.empty());

  Open(View("Side"), "link.htm");
  EXPECT_EQ(View("Side").history, std::vector<std::string>{"start.htm"});
  EXPECT_EQ(Web().history, std::vector<std::string>{"link.htm"});
  EXPECT_EQ(BarText("SideBar"), "start.htm");
  EXPECT_EQ(BarText("MainBar"), "link.htm");

  // Frames inside the view are never forwarded.
  EXPECT_FALSE(View("Side").FireBeforeNavigate("frame.htm", "inner"));
  platform_.Pump();
  EXPECT_EQ(Web().history.size(), 1u);

  // A view without Forward keeps every navigation.
  Open(View("Plain"), "one.htm");
  Open(View("Plain"), "two.htm");
  EXPECT_EQ(View("Plain").history, (std::vector<std::string>{"one.htm", "two.htm"}));
  EXPECT_EQ(Web().history.size(), 1u);
}

class StartPagesTest : public testing::HostTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { platform_.asynchronous = GetParam(); }
  fake::FakeBrowser& View(const std::string& name) {
    return static_cast<fake::FakeBrowser&>(Object<TBToolWeb>(name).Browser());
  }
  void Open(fake::FakeBrowser& browser, const std::string& url) {
    browser.Navigate(url);
    platform_.Pump();
  }
};

TEST_P(StartPagesTest, StartPagesMeetNoScansAndAreNotForwardedWhenReportedLate) {
  // The host opens the start pages; in the asynchronous mode their
  // decisions come after it has finished doing so.
  Load("Object=Toolweb\nName=Side\nForward=1\nStartpage=http://side.example/\n"
       "Object=Hooks\nHook=side.example\nObject=Hook\nSource=URL\nFuzzy=1\nCancel=1\nend\nend\nend\n"
       "Object=Edit\nName=SideBar\nStyle=Addressbar Side\nend\n"
       "Object=Web\nStartpage=http://start.example/\n"
       "Object=Hooks\nHook=start.example\nObject=Hook\nSource=URL\nFuzzy=1\nCancel=1\nend\nend\nend");
  Host().FormShow();
  platform_.Pump();
  EXPECT_EQ(Web().history, std::vector<std::string>{"http://start.example/"});
  EXPECT_EQ(View("Side").history, std::vector<std::string>{"http://side.example/"});
  EXPECT_EQ(Object<TBEdit>("SideBar").Control()->Text(), "http://side.example/");
  EXPECT_FALSE(Object<TBToolWeb>("Side").FirstNavigation);
  // Later navigations meet the scans: both are cancelled now.
  Open(Web(), "http://start.example/again");
  Open(View("Side"), "http://side.example/again");
  EXPECT_EQ(Web().history, std::vector<std::string>{"http://start.example/"});
  EXPECT_EQ(View("Side").history, std::vector<std::string>{"http://side.example/"});
  // And the side view's next link goes to the main view.
  Open(View("Side"), "http://elsewhere.example/");
  EXPECT_EQ(Web().LocationURL(), "http://elsewhere.example/");
  EXPECT_EQ(View("Side").LocationURL(), "http://side.example/");
}

std::string EngineName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "Asynchronous" : "Synchronous";
}

// A view on a hidden panel (its start page would be cancelled by its
// scan, and with Forward=1 its later links go to the main view) and one
// on the host window.
const char kHiddenPanelViews[] =
    "Object=Panel\nName=Drawer\nend\n"
    "Object=Toolweb\nName=Side\nParent=Drawer\nForward=1\nVisible=1\nStartpage=http://side.example/\n"
    "Object=Hooks\nHook=side.example\nObject=Hook\nSource=URL\nFuzzy=1\nCancel=1\nend\nend\nend\n"
    "Object=Toolweb\nName=Shown\nParent=Main Dialog\nVisible=1\nStartpage=http://shown.example/\nend\n"
    "Object=Web\nStartpage=http://start.example/\nend";

bool Opened(const fake::FakeBrowser& browser, const std::string& url) {
  return std::find(browser.ops.begin(), browser.ops.end(), "Navigate " + url) != browser.ops.end();
}

// Runs the host's timer for held start pages when it is set to ms.
void TickTimersOf(fake::FakePlatform& platform, int ms) {
  for (fake::FakeTimer* timer : platform.timers)
    if (timer->enabled && timer->interval == ms) timer->Tick();
}

TEST_P(StartPagesTest, AViewOutOfSightGetsItsStartPageOnceTheMainPageHasLoaded) {
  Load(kHiddenPanelViews);
  Host().FormShow();
  // The view in sight at once; the hidden one not before the main page.
  EXPECT_TRUE(Opened(View("Shown"), "http://shown.example/"));
  EXPECT_EQ(Opened(View("Side"), "http://side.example/"), !Web().history.empty());
  platform_.Pump();
  EXPECT_EQ(Web().history, std::vector<std::string>{"http://start.example/"});
  // Loaded, the main page is still being drawn for a moment.
  EXPECT_EQ(Opened(View("Side"), "http://side.example/"), !GetParam());
  TickTimersOf(platform_, 200);
  platform_.Pump();
  // Still a start page: no scan, not forwarded, and only then is the
  // view's next link forwarded.
  EXPECT_EQ(View("Side").history, std::vector<std::string>{"http://side.example/"});
  EXPECT_FALSE(Object<TBToolWeb>("Side").FirstNavigation);
  EXPECT_FALSE(Host().StartupNavigation);
  Open(View("Side"), "http://elsewhere.example/");
  EXPECT_EQ(Web().LocationURL(), "http://elsewhere.example/");
  // Opened once: the main page's load opens nothing again.
  EXPECT_EQ(std::count(View("Side").ops.begin(), View("Side").ops.end(), "Navigate http://side.example/"), 1);
}

TEST_P(StartPagesTest, AHeldStartPageOpensAtOnceWhenItsViewIsNeededBeforeTheMainPageHasLoaded) {
  struct Case {
    const char* what;
    std::function<void()> need;
    std::vector<std::string> side_ops;
  };
  const Case cases[] = {
      {"its panel shown", [this] { Execute(Action("Drawer", "Show")); },
       {"Navigate http://side.example/"}},
      // What the view is told comes after its start page.
      {"a command to it", [this] { Execute(Action("Side", "Navigate to Target", "http://b.example/")); },
       {"Navigate http://side.example/", "Navigate http://b.example/"}},
      // The main page never loads: a timer lets go of it.
      {"the main page late",
       [this] { TickTimersOf(platform_, 1500); },
       {"Navigate http://side.example/"}},
  };
  for (const Case& c : cases) {
    Load(kHiddenPanelViews);
    Host().FormShow();
    c.need();
    EXPECT_EQ(View("Side").ops, c.side_ops) << c.what;
    EXPECT_FALSE(Host().StartupNavigation) << c.what;
    platform_.Pump();
    TickTimersOf(platform_, 200);
    // Once is all: the main page's load opens nothing again.
    EXPECT_EQ(View("Side").ops, c.side_ops) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, ForwardingTest, ::testing::Values(false, true), EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, StartPagesTest, ::testing::Values(false, true), EngineName);

TEST_F(WebViewEventsTest, NewWindowDecisions) {
  struct Case {
    const char* mode;
    bool cancel;
    enum { kNone, kSame, kFurther } target;
  };
  const Case cases[] = {
      {"Cancel", true, Case::kNone},   {"Same Window", false, Case::kSame},
      {"", false, Case::kNone},        {"New Process", false, Case::kNone},
      {"allow", false, Case::kNone},   {"Allow", false, Case::kFurther},
  };
  for (const auto& c : cases) {
    Host().MainWeb().NewWindow = c.mode;
    IBrowser* target = nullptr;
    bool cancel = false;
    Web().events->OnNewWindow(Web(), "http://new/", target, cancel);
    EXPECT_EQ(cancel, c.cancel) << c.mode;
    if (c.target == Case::kNone) {
      EXPECT_EQ(target, nullptr) << c.mode;
    }
    if (c.target == Case::kSame) {
      EXPECT_EQ(target, &Host().Web()) << c.mode;
    }
    if (c.target == Case::kFurther) {
      ASSERT_EQ(Host().FurtherHosts().size(), 1u);
      TQXBuilder& further = *Host().FurtherHosts()[0];
      EXPECT_EQ(target, &further.Web());
      EXPECT_TRUE(static_cast<fake::FakeBrowser&>(further.Web()).register_as_browser);
      EXPECT_TRUE(further.Window().IsVisible());
      // The further host built its own objects from the project.
      EXPECT_NE(further.FindObject("Side"), Host().FindObject("Side"));
    }
  }
  EXPECT_EQ(Host().FurtherHosts().size(), 1u);

  // Pages of an additional view never get a new window.
  Host().MainWeb().NewWindow = "Same Window";
  IBrowser* target = nullptr;
  bool cancel = false;
  View("Side").events->OnNewWindow(View("Side"), "http://new/", target, cancel);
  EXPECT_TRUE(cancel);
  EXPECT_EQ(target, nullptr);
}

TEST_F(WebViewEventsTest, TitleAndStatusReachTheirLabelsOncePerChange) {
  const std::string other = Label("OtherLabel").text;
  Web().FireTitle("Home");
  EXPECT_EQ(Label("TitleLabel").text, "Home");
  Label("TitleLabel").text = "marker";
  Web().FireTitle("Home");
  EXPECT_EQ(Label("TitleLabel").text, "marker");
  // Any view's title reaches the title labels.
  View("Plain").FireTitle("Side page");
  EXPECT_EQ(Label("TitleLabel").text, "Side page");
  EXPECT_EQ(Object<TBToolWeb>("Plain").LastTitle, "Side page");
  EXPECT_EQ(Host().MainWeb().LastTitle, "Home");

  Web().FireStatus("loading");
  EXPECT_EQ(Label("StatusLabel").text, "loading");
  Label("StatusLabel").text = "marker";
  Web().FireStatus("loading");
  EXPECT_EQ(Label("StatusLabel").text, "marker");
  // A matching silent scan keeps the labels as they are.
  Web().FireStatus("quiet");
  EXPECT_EQ(Label("StatusLabel").text, "marker");
  EXPECT_EQ(Host().MainWeb().LastStatus, "quiet");
  Web().FireStatus("");
  EXPECT_EQ(Label("StatusLabel").text, "");
  EXPECT_EQ(Label("OtherLabel").text, other);
}

TEST_F(WebViewEventsTest, HistoryStatesEnableTheViewsOwnButtons) {
  EXPECT_TRUE(Enabled("BackButton"));
  Web().events->OnCommandStateChange(Web(), HistoryCommand::Back, false);
  Web().events->OnCommandStateChange(Web(), HistoryCommand::Forward, false);
  EXPECT_FALSE(Enabled("BackButton"));
  EXPECT_FALSE(Enabled("ForwardButton"));
  EXPECT_TRUE(Enabled("SideBack"));

  Web().Navigate("a");
  Web().Navigate("b");
  EXPECT_TRUE(Enabled("BackButton"));
  EXPECT_FALSE(Enabled("ForwardButton"));
  Web().GoBack();
  EXPECT_FALSE(Enabled("BackButton"));
  EXPECT_TRUE(Enabled("ForwardButton"));

  View("Side").events->OnCommandStateChange(View("Side"), HistoryCommand::Back, false);
  EXPECT_FALSE(Enabled("SideBack"));
  EXPECT_TRUE(Enabled("ForwardButton"));
  // Other command values are ignored.
  View("Side").events->OnCommandStateChange(View("Side"), static_cast<HistoryCommand>(7), true);
  EXPECT_FALSE(Enabled("SideBack"));
}

TEST_F(WebViewEventsTest, PagesMoveSizeAndCloseTheHostWindow) {
  auto* events = Web().events;
  events->OnToolBar(Web(), false);
  EXPECT_EQ(Host().CurrentStateName, "Popped");
  events->OnToolBar(Web(), true);
  EXPECT_EQ(Host().CurrentStateName, "Tools");

  events->OnFullScreen(Web(), true);
  EXPECT_EQ(Window().state, WindowState::Maximized);
  events->OnFullScreen(Web(), false);
  EXPECT_EQ(Window().state, WindowState::Normal);

  Window().bounds = Rect::FromBounds(10, 20, 800, 600);
  static_cast<fake::FakeWebPanel&>(Host().WebPanel()).bounds = Rect::FromBounds(5, 5, 600, 400);
  events->OnWindowSetWidth(Web(), 700);   // the panel is to be 700 wide
  events->OnWindowSetHeight(Web(), 500);
  events->OnWindowSetLeft(Web(), 30);
  events->OnWindowSetTop(Web(), 40);
  EXPECT_EQ(Window().bounds, Rect::FromBounds(30, 40, 900, 700));

  // An additional view's pages have no say over the host window.
  auto* side = View("Side").events;
  side->OnWindowSetWidth(View("Side"), 10);
  side->OnFullScreen(View("Side"), true);
  bool cancel = false;
  side->OnWindowClosing(View("Side"), cancel);
  EXPECT_FALSE(cancel);
  EXPECT_EQ(Window().bounds, Rect::FromBounds(30, 40, 900, 700));
  EXPECT_EQ(Window().state, WindowState::Normal);
  EXPECT_EQ(platform_.quit_calls, 0);

  // The main view's page closes the window: the browser is refused, the
  // host closes (and, being the first host, ends the program).
  events->OnWindowClosing(Web(), cancel);
  EXPECT_TRUE(cancel);
  EXPECT_EQ(platform_.quit_calls, 1);
}

}  // namespace
}  // namespace ambrelet
