// The usual way of a click through the behaviour engine, on a project
// that wires buttons, scans and a list: start-up, a button's navigation,
// scans that change the state or cancel, history buttons, labels, a list
// with parameters and a forwarding additional view.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BehaviourFixture.h"
#include "runtime/TBButton.h"
#include "runtime/TBEdit.h"
#include "runtime/TBLabel.h"
#include "runtime/TBMainWeb.h"
#include "runtime/TBPanel.h"
#include "runtime/TBToolWeb.h"

namespace ambrelet {
namespace {

// Run with a browser that reports navigations at once and with one that
// reports them on a later pump, as WebKit does.
class RoadTest : public testing::HostTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    platform_.asynchronous = GetParam();
    folder_path_ = std::string(AMBRELET_FIXTURES) + "/behaviour/road/";
    LoadFolder(folder_path_);
    Host().FormShow();
    platform_.Pump();
  }
  void Click(const std::string& button) {
    Object<TBButton>(button).Click();
    platform_.Pump();
  }
  void Open(fake::FakeBrowser& browser, const std::string& url) {
    browser.Navigate(url);
    platform_.Pump();
  }
  fake::FakeBrowser& News() { return static_cast<fake::FakeBrowser&>(Object<TBToolWeb>("News").Browser()); }
  std::string Address() { return Object<TBEdit>("Address").Control()->Text(); }
  std::string LabelText(const std::string& name) { return Object<TBLabel>(name).Caption(); }

  std::string folder_path_;
};

TEST_P(RoadTest, FromStartUpThroughClicksScansAndLists) {
  // Start-up: the start pages open without meeting the URL scans (one of
  // which would cancel start.htm), and the additional view keeps its own.
  EXPECT_FALSE(Host().StartupNavigation);
  EXPECT_EQ(Host().CurrentStateName, "Browse");
  EXPECT_EQ(Web().history, std::vector<std::string>{"http://example.org/start.htm"});
  EXPECT_EQ(News().history, std::vector<std::string>{"news.htm"});
  EXPECT_FALSE(Object<TBToolWeb>("News").FirstNavigation);
  EXPECT_EQ(Address(), "http://example.org/start.htm");

  // A button navigates the main view to an expanded address; the address
  // bar follows and going back becomes possible.
  Click("Go");
  EXPECT_EQ(Web().LocationURL(), "http://example.org/news.htm");
  EXPECT_EQ(Address(), "http://example.org/news.htm");
  EXPECT_TRUE(Object<TBButton>("BackButton").IsEnabled());

  Web().FireTitle("News");
  EXPECT_EQ(LabelText("TitleLine"), "News");
  Web().FireStatus("Done");
  Web().FireStatus("working hard");  // a silent scan matches
  EXPECT_EQ(LabelText("StatusLine"), "Done");

  // A fuzzy scan catches the logout address: it applies a state (which
  // re-reads the main view) and cancels the navigation.
  Click("Logout");
  EXPECT_EQ(Host().CurrentStateName, "LoggedOut");
  EXPECT_EQ(Host().MainWeb().NewWindow, "Cancel");
  EXPECT_EQ(Web().LocationURL(), "http://example.org/news.htm");
  EXPECT_EQ(Address(), "http://example.org/news.htm");

  // After start-up the scan on start.htm does run: going back is refused.
  Click("BackButton");
  EXPECT_EQ(Web().LocationURL(), "http://example.org/news.htm");

  // A list with two parameter pieces: shows the panel, opens a project
  // file (backslash and letter case as the project wrote them) and sets
  // the address bar's text.
  Click("Pages");
  EXPECT_TRUE(Object<TBPanel>("Menu").Form().IsVisible());
  EXPECT_EQ(Web().LocationURL(), folder_path_ + "pages/index.htm");
  // The list set the text after it asked for the page; an engine that
  // reports the navigation later puts the page's address there after it.
  EXPECT_EQ(Address(), GetParam() ? folder_path_ + "pages/index.htm" : "typed by a list");

  // The additional view forwards links to the main view, except what its
  // own scan catches: a document handed to the desktop.
  Open(News(), "http://example.org/report.pdf");
  EXPECT_EQ(platform_.shell.opened, std::vector<std::string>{"http://example.org/report.pdf"});
  EXPECT_EQ(Web().LocationURL(), folder_path_ + "pages/index.htm");
  Open(News(), "http://example.org/other.htm");
  EXPECT_EQ(Web().LocationURL(), "http://example.org/other.htm");
  EXPECT_EQ(News().history, std::vector<std::string>{"news.htm"});

  // A title scan hides the panel; the title labels still change.
  Web().FireTitle("Goodbye");
  EXPECT_FALSE(Object<TBPanel>("Menu").Form().IsVisible());
  EXPECT_EQ(LabelText("TitleLine"), "Goodbye");

  // The state set by the scan refuses new windows now.
  IBrowser* target = nullptr;
  bool cancel = false;
  Web().events->OnNewWindow(Web(), "http://popup/", target, cancel);
  EXPECT_TRUE(cancel);
}

INSTANTIATE_TEST_SUITE_P(Engines, RoadTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Asynchronous" : "Synchronous"; });

}  // namespace
}  // namespace ambrelet
