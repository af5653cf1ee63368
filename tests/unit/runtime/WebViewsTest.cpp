// Web views: keys, placement, the reload timer, and how the views' events
// reach the runtime objects (title labels, history buttons, address bars).

#include "RuntimeTestSupport.h"
#include "runtime/TBButton.h"
#include "runtime/TBEdit.h"
#include "runtime/TBLabel.h"
#include "runtime/TBMainWeb.h"
#include "runtime/TBPanel.h"
#include "runtime/TBToolWeb.h"
#include "runtime/TZOrderer.h"

namespace ambrelet::runtime_test {
namespace {

// Each case builds a one-view project whose Reload key sets the timer: a positive value is taken
// as seconds, so "5" gives an interval of 5000, while "0" and "-3" leave the timer off, and their
// -1 interval is never compared.
TEST(ToolWebs, ReloadSecondsDriveTheTimer) {
  struct Case {
    const char* value;
    bool enabled;
    int interval;
  };
  const Case cases[] = {{"5", true, 5000}, {"0", false, -1}, {"-3", false, -1}, {"1", true, 1000}};
  for (const Case& c : cases) {
    TextProject project(std::string("Object=Toolweb\nName=V\nReload=") + c.value + "\nend");
    HostFixture fx(project.folder.Path());
    fx.Create();
    auto& view = Object<TBToolWeb>(*fx.host, "V");
    auto& timer = static_cast<fake::FakeTimer&>(view.ReloadTimer());
    EXPECT_EQ(timer.enabled, c.enabled) << c.value;
    if (c.enabled) {
      EXPECT_EQ(timer.interval, c.interval) << c.value;
      // A tick of an enabled timer must leave Refresh as the last operation the fake browser
      // recorded.
      timer.Tick();
      EXPECT_EQ(static_cast<fake::FakeBrowser&>(view.Browser()).ops.back(), "Refresh");
    }
  }
}

// V sits on panel P and sets most keys; W names a parent that matches no control.
TEST(ToolWebs, KeysOfAnAdditionalView) {
  TextProject project(
      "Object=Panel\nName=P\nend\n"
      "Object=Toolweb\nName=V\nParent=P\nForward=1\nScrollBars=0\nVisible=0\nAlignment=Left,right,top\n"
      "ZOrder=4\nStartpage=page.htm\nend\n"
      "Object=Toolweb\nName=W\nParent=Nobody\nend");
  HostFixture fx(project.folder.Path());
  fx.Create();
  auto& v = Object<TBToolWeb>(*fx.host, "V");
  auto& browser = static_cast<fake::FakeBrowser&>(v.Browser());
  EXPECT_EQ(browser.parent, &Object<TBPanel>(*fx.host, "P").Form());
  EXPECT_TRUE(v.Forward);
  EXPECT_FALSE(browser.scroll_bars);
  EXPECT_FALSE(browser.visible);
  // "Left" in capitals is no left anchor.
  EXPECT_EQ(browser.anchors, kAnchorRight | kAnchorTop);
  // V has no NewWindow key, and its browser does not announce new windows.
  EXPECT_FALSE(browser.announce_new_windows);
  EXPECT_EQ(v.Startpage, "page.htm");
  // The Name key fills ViewName, while Name() stays empty for a tool web.
  EXPECT_EQ(v.ViewName(), "V");
  EXPECT_EQ(v.Name(), "");
  // Only V gives a ZOrder key, so the orderer holds one entry, and that entry is V's browser.
  ASSERT_EQ(fx.host->ZOrderer().Entries().size(), 1u);
  EXPECT_EQ(fx.host->ZOrderer().Entries()[0].control, &v.Browser());
  // A parent that names no control leaves the browser off every window.
  EXPECT_EQ(Object<TBToolWeb>(*fx.host, "W").Browser().Parent(), nullptr);
}

// Every ZOrder key adds its own entry (two keys give two entries), and NewWindow=Allow turns on
// announcing new windows.
TEST(MainWeb, KeysReachTheHostsBrowserAndPanel) {
  TextProject project("Object=Web\nScrollBars=0\nVisible=0\nZOrder=1\nZOrder=2\nNewWindow=Allow\nend");
  HostFixture fx(project.folder.Path());
  fx.Create();
  EXPECT_FALSE(fx.MainBrowser().scroll_bars);
  EXPECT_FALSE(fx.host->WebPanel().IsVisible());
  EXPECT_EQ(fx.host->ZOrderer().Entries().size(), 2u);
  EXPECT_EQ(fx.host->MainWeb().NewWindow, "Allow");
  EXPECT_TRUE(fx.MainBrowser().announce_new_windows);
}

TEST(MainWeb, BoundsKeepTheMarginsToTheSkinOnlyWithABitmap) {
  TempFolder folder;
  folder.Write("Graphics/skin.bmp", "placeholder");
  // Runs once with a skin bitmap of 200 x 100 and once with none.
  for (const char* bitmap : {"Bitmap=Graphics\\skin.bmp\n", ""}) {
    folder.Write("Config.WEX", ProjectText(std::string("Object=MainDialog\n") + bitmap +
                                           "end\nObject=Web\nLeft=5\nTop=6\nWidth=100\nHeight=50\nend"));
    HostFixture fx(folder.Path());
    fx.AddPicture("Graphics\\skin.bmp", Picture(200, 100));
    fx.Create();
    // The host grows to 260 x 130 before the bounds are applied again. With the bitmap, the web
    // panel keeps its margins to the skin: 100 + (260 - 200) = 160 wide and 50 + (130 - 100) = 80
    // high. Without it, the designed 100 x 50 stays.
    fx.host->SetHostBounds(Rect::FromBounds(0, 0, 260, 130));
    fx.host->MainWeb().ApplyMainWebBounds();
    const bool with = bitmap[0] != '\0';
    const Rect expected = with ? Rect::FromBounds(5, 6, 160, 80) : Rect::FromBounds(5, 6, 100, 50);
    EXPECT_EQ(fx.host->WebPanel().GetBounds(), expected) << bitmap;
    // The browser fills the panel from the panel's own origin.
    EXPECT_EQ(fx.host->Web().GetBounds(), Rect::FromBounds(0, 0, expected.Width(), expected.Height()))
        << bitmap;
  }
}

class TourViews : public ::testing::Test {
 protected:
  // Every test starts from the tour project with its pictures, already created and shown.
  TourViews() : fx(FixtureFolder("tour")) {
    fx.AddTourPictures();
    fx.Create();
    fx.host->FormShow();
  }
  HostFixture fx;
};

TEST_F(TourViews, PageEventsReachLabelsButtonsAndAddressBars) {
  TQXBuilder& host = *fx.host;
  auto& title = Object<TBLabel>(host, "Title");
  auto& status = Object<TBLabel>(host, "PanelLabel");
  auto& back = Object<TBButton>(host, "Back");
  auto& address = Object<TBEdit>(host, "Address");
  EXPECT_EQ(title.Caption(), "Page Title");
  EXPECT_EQ(status.Caption(), "Status");
  EXPECT_EQ(address.Control()->Text(), "http://start.example/");

  // Navigating gives the view a history, so Back is enabled and the address bar follows the new
  // address.
  fx.MainBrowser().Navigate("http://second.example/");
  EXPECT_TRUE(back.IsEnabled());
  EXPECT_EQ(address.Control()->Text(), "http://second.example/");
  fx.MainBrowser().FireTitle("Second page");
  EXPECT_EQ(title.Caption(), "Second page");
  // A title of an additional view changes the title labels as well.
  static_cast<fake::FakeBrowser&>(Object<TBToolWeb>(host, "News").Browser()).FireTitle("News");
  EXPECT_EQ(title.Caption(), "News");
  fx.MainBrowser().FireStatus("Loading");
  EXPECT_EQ(status.Caption(), "Loading");
  // Going back to the first page empties the history and disables Back again.
  fx.MainBrowser().GoBack();
  EXPECT_FALSE(back.IsEnabled());
}

TEST_F(TourViews, TheToolBarRequestSwitchesBetweenTheTwoStates) {
  // A request to hide the tool bar switches to "Popped"; a request to show it switches back to
  // "Normal".
  fx.MainBrowser().events->OnToolBar(fx.MainBrowser(), false);
  EXPECT_EQ(fx.host->CurrentStateName, "Popped");
  // The switch leaves the panel-position flag false.
  EXPECT_FALSE(fx.host->PanelPositionsFromState);
  fx.MainBrowser().events->OnToolBar(fx.MainBrowser(), true);
  EXPECT_EQ(fx.host->CurrentStateName, "Normal");
}

}  // namespace
}  // namespace ambrelet::runtime_test
