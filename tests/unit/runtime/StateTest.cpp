// Applying states: size figures, names ignoring case, the panel flag,
// every kind's follow-up, failures, unknown objects and the z-order.

#include "RuntimeTestSupport.h"
#include "behaviour/TBHooks.h"
#include "base/Errors.h"
#include "runtime/TBButton.h"
#include "runtime/TBEdit.h"
#include "runtime/TBLabel.h"
#include "runtime/TBMainDialog.h"
#include "runtime/TBMainWeb.h"
#include "runtime/TBPanel.h"
#include "runtime/TBToolWeb.h"
#include "runtime/TZOrderer.h"
#include "skin/TWexButton.h"
#include "skin/TWexForm.h"
#include "skin/TZPaintBox.h"

namespace ambrelet::runtime_test {
namespace {

class TourStates : public ::testing::Test {
 protected:
  TourStates() : fx(FixtureFolder("tour")) {
    fx.AddTourPictures();
    fx.Create();
  }
  TQXBuilder& host() { return *fx.host; }
  Rect BoundsOf(const std::string& name) { return host().FindControl(name)->GetBounds(); }

  HostFixture fx;
};

TEST_F(TourStates, SizeFiguresAfterTheNameResizeTheWindowKeepingItsPosition) {
  struct Case {
    const char* text;
    Size size;
  };
  const Case cases[] = {
      {"Normal,800,600", {800, 600}},
      {"Normal,800", {500, 350}},
      {"Normal,800,", {500, 350}},
      {"Normal,0,600", {500, 350}},
      {"Normal,-5,600", {500, 350}},
      {"Normal,x,600", {500, 350}},
      {"Normal,640,480,extra", {500, 350}},
      // The size applies even when no state has the name.
      {"Nothing,640,480", {640, 480}},
  };
  for (const Case& c : cases) {
    host().SetHostBounds(Rect::FromBounds(120, 80, 500, 350));
    host().CurrentStateName = "before";
    host().SetState(c.text);
    EXPECT_EQ(fx.HostWindow().bounds.left, 120) << c.text;
    EXPECT_EQ(fx.HostWindow().bounds.top, 80) << c.text;
    EXPECT_EQ(fx.HostWindow().bounds.Width(), c.size.width) << c.text;
    EXPECT_EQ(fx.HostWindow().bounds.Height(), c.size.height) << c.text;
    const bool known = std::string(c.text).rfind("Normal", 0) == 0;
    EXPECT_EQ(host().CurrentStateName, known ? "Normal" : "before") << c.text;
  }
}

TEST_F(TourStates, SizeFiguresAreClampedToTheScreen) {
  fx.platform->screen.size = {1280, 1024};
  struct Case {
    const char* text;
    int width, height;
  };
  const Case cases[] = {{"Normal,20000,20000", 1280, 1024},
                        {"Normal,2147483647,600", 1280, 600},
                        {"Normal,800,2147483647", 800, 1024},
                        {"Normal,1280,1024", 1280, 1024}};
  for (const Case& c : cases) {
    host().SetState(c.text);
    const Rect r = fx.HostWindow().GetBounds();
    EXPECT_EQ(r.Width(), c.width) << c.text;
    EXPECT_EQ(r.Height(), c.height) << c.text;
    const Bitmap32* painted = fx.HostWindow().Paint();
    ASSERT_NE(painted, nullptr) << c.text;
    EXPECT_LE(painted->Width(), c.width + TZPaintBox::kBufferSlack) << c.text;
  }
}

TEST_F(TourStates, NamesAreFoundIgnoringCaseAndKeptAsGiven) {
  host().SetState("normal");
  EXPECT_EQ(host().CurrentStateName, "normal");
  EXPECT_EQ(host().Form().Skin().PictureName(), "Graphics\\skin.bmp");
}

TEST_F(TourStates, AnUnknownNameChangesNothingButTheFlag) {
  host().SetState("Normal");
  host().ChangeState("Nowhere");
  EXPECT_FALSE(host().PanelPositionsFromState);
  EXPECT_EQ(host().CurrentStateName, "Normal");
  host().SetState("Nowhere");
  EXPECT_TRUE(host().PanelPositionsFromState);
  EXPECT_EQ(host().CurrentStateName, "Normal");
}

TEST_F(TourStates, TheStartStatePlacesEveryKind) {
  host().FormShow();  // 500 x 350 at (120, 80); skin 400 x 300: dW 100, dH 50
  // Button anchored right and bottom on the host window.
  EXPECT_EQ(BoundsOf("Back"), Rect::FromBounds(120, 62, kButtonW, kButtonH));
  // Anchored left and top: as designed.
  EXPECT_EQ(BoundsOf("Mover"), Rect::FromBounds(30, 14, kButtonW, kButtonH));
  // On a panel: exactly as designed whatever the anchors.
  EXPECT_EQ(BoundsOf("PanelButton"), Rect::FromBounds(4, 5, kButtonW, kButtonH));
  // The state follow-up skinned and enabled the buttons.
  auto& back = Object<TBButton>(host(), "Back");
  EXPECT_EQ(back.Visual().Skin().AlphaMode(), 4);
  EXPECT_EQ(back.Visual().Shape(), 4);
  EXPECT_EQ(back.Visual().AlphaThreshold(), 100);
  EXPECT_TRUE(back.IsEnabled());
  // Label with neither left nor right anchor: 100 / 500 * 500; top + dH.
  EXPECT_EQ(BoundsOf("Floating"), Rect::FromBounds(100, 30, 80, 17));
  // A right-anchored label on a panel is still shifted by the host's dW.
  EXPECT_EQ(BoundsOf("PanelLabel"), Rect::FromBounds(107, 8, 50, 17));
  // Address bar without ThreeD: drawn 3 pixels out on each side.
  auto& address = Object<TBEdit>(host(), "Address");
  EXPECT_EQ(BoundsOf("Address"), Rect::FromBounds(7, 7, 222, 26));
  EXPECT_EQ(static_cast<fake::FakeEdit*>(address.Control())->item_height, 20);
  // Tool web anchored left, right and top on the host.
  EXPECT_EQ(BoundsOf("News"), Rect::FromBounds(40, 50, 200, 60));
  // The main web view keeps its margins to the skin's edges.
  EXPECT_EQ(host().WebPanel().GetBounds(), Rect::FromBounds(10, 20, 480, 310));
  EXPECT_EQ(host().Web().GetBounds(), Rect::FromBounds(0, 0, 480, 310));
  // The relative panel: host (120, 80) + (500 - 450, 100 - 80).
  auto& side = Object<TBPanel>(host(), "Side");
  EXPECT_EQ(side.Form().GetBounds(), Rect::FromBounds(170, 100, kPanelW, kPanelH));
  EXPECT_EQ(side.SkinForm().Skin().AlphaMode(), 4);
  EXPECT_EQ(side.SkinForm().Shape(), 4);
}

TEST_F(TourStates, TheProportionalCaseFollowsTheHostWidth) {
  host().FormShow();
  // Size figures apply after the blocks: the objects are placed for the
  // size the window had.
  host().SetState("Normal,750,350");
  EXPECT_EQ(BoundsOf("Floating").left, 100);
  host().SetState("Normal");
  // 100 / 500 * 750.
  EXPECT_EQ(BoundsOf("Floating").left, 150);
  // Right anchored button: dW = 750 - 400.
  EXPECT_EQ(BoundsOf("Back").left, 20 + 350);
}

TEST_F(TourStates, ZOrderStacksOnlyWhatTheStateNamed) {
  host().FormShow();
  auto stamp = [&](const std::string& name) {
    return static_cast<fake::FakeImageControl&>(Object<TBButton>(host(), name).Control()).front_stamp;
  };
  // Normal: Mover 1, PanelButton 2, Back 3.
  EXPECT_LT(stamp("Mover"), stamp("PanelButton"));
  EXPECT_LT(stamp("PanelButton"), stamp("Back"));
  const long panel_button_before = stamp("PanelButton");
  // Popped: Back -5, Mover -1; PanelButton is not restacked.
  host().ChangeState("Popped");
  EXPECT_LT(stamp("Back"), stamp("Mover"));
  EXPECT_EQ(stamp("PanelButton"), panel_button_before);
  ASSERT_EQ(host().ZOrderer().Entries().size(), 2u);
}

TEST_F(TourStates, ABadIntegerEndsTheStateKeepingWhatWasApplied) {
  host().FormShow();
  const Rect floating = BoundsOf("Floating");
  const long back_stamp = static_cast<fake::FakeImageControl&>(Object<TBButton>(host(), "Back").Control()).front_stamp;
  EXPECT_THROW(host().SetState("BadNumber"), ConversionError);
  // The block before the error was applied, with its follow-up.
  EXPECT_EQ(Object<TBButton>(host(), "Back").Left, 77);
  EXPECT_EQ(BoundsOf("Back").left, 177);
  // The blocks after it were not.
  EXPECT_EQ(BoundsOf("Floating"), floating);
  EXPECT_EQ(Object<TBLabel>(host(), "Floating").Left, 100);
  // Not arranged again, name unchanged.
  EXPECT_EQ(static_cast<fake::FakeImageControl&>(Object<TBButton>(host(), "Back").Control()).front_stamp,
            back_stamp);
  EXPECT_EQ(host().CurrentStateName, "Normal");
}

TEST_F(TourStates, BlocksForUnknownObjectsOrOtherKindsArePassedOver) {
  host().FormShow();
  const Rect back = BoundsOf("Back");
  host().SetState("Unknown");
  EXPECT_EQ(host().CurrentStateName, "Unknown");
  // "Back" is a button; the label block of that name is not read into it.
  EXPECT_EQ(BoundsOf("Back"), back);
  EXPECT_EQ(Object<TBButton>(host(), "Back").Left, 20);
  // The block after them still applies.
  EXPECT_EQ(BoundsOf("Mover").left, 31);
}

TEST_F(TourStates, AKeyColourOnlyStateReskinsWithTheStoredPicture) {
  host().FormShow();
  host().SetState("KeyColour");
  EXPECT_EQ(host().Form().Skin().KeyColor(), 255u);
  EXPECT_EQ(host().Form().Skin().PictureName(), "Graphics\\skin.bmp");
  EXPECT_EQ(host().Form().Skin().InnerRect, (Rect{50, 40, 350, 260}));
}

TEST_F(TourStates, FreePanelsMoveVerticallyOnlyUnderSetState) {
  auto& palette = Object<TBPanel>(host(), "Palette");
  // At load only the left edge was placed.
  EXPECT_EQ(palette.Form().GetBounds().left, 5);
  EXPECT_EQ(palette.Form().GetBounds().top, 0);
  host().ChangeState("FreeMove");
  EXPECT_EQ(palette.Form().GetBounds().left, 20);
  EXPECT_EQ(palette.Form().GetBounds().top, 0);
  host().SetState("FreeMove");
  EXPECT_EQ(palette.Form().GetBounds().left, 20);
  EXPECT_EQ(palette.Form().GetBounds().top, 10);
}

TEST(StateText, ScanBlocksInAStateAddTheirScansOnce) {
  // Applying the same state again must not run every matching event's
  // action once more per application; another state adds its own scans.
  const std::string scans = "Object=Web\nObject=Hooks\nHook=example\nObject=Action\nSource=URL\nend\nend\nend\n";
  TextProject project("Object=Web\nend\nObject=State\nName=S\n" + scans + "endState\n"
                      "Object=State\nName=T\n" + scans + "endState");
  HostFixture fx(project.folder.Path());
  fx.Create();
  EXPECT_EQ(fx.host->MainWeb().Hooks().Scans().size(), 0u);
  fx.host->SetState("S");
  fx.host->SetState("S");
  fx.host->ChangeState("s");
  EXPECT_EQ(fx.host->MainWeb().Hooks().Scans().size(), 1u);
  fx.host->SetState("T");
  fx.host->SetState("T");
  EXPECT_EQ(fx.host->MainWeb().Hooks().Scans().size(), 2u);
}

TEST(StateText, AnUnclosedBlockInAStateIsAnError) {
  TextProject project("Object=State\nName=S\nObject=MainDialog\nWidth=5\nendState");
  HostFixture fx(project.folder.Path());
  fx.Create();
  EXPECT_THROW(fx.host->SetState("S"), Error);
  EXPECT_EQ(fx.host->MainDialog().Width, 5);
  EXPECT_EQ(fx.host->CurrentStateName, "");
}

TEST(StateText, ProportionalPlacementWithoutADesignedWidthKeepsTheDesignedPosition) {
  // Neither anchor on either axis and a main dialog without Width/Height.
  TextProject project(
      "Object=Toolweb\nName=V\nParent=Main Dialog\nAlignment=none\nend\n"
      "Object=Label\nName=L\nParent=Main Dialog\nAlignment=none\nend\n"
      "Object=State\nName=S\nObject=Toolweb\nName=V\nLeft=30\nTop=40\nWidth=50\nHeight=60\nend\n"
      "Object=Label\nName=L\nLeft=70\nTop=8\nWidth=20\nend\nendState");
  HostFixture fx(project.folder.Path());
  fx.Create();
  fx.host->SetHostBounds(Rect::FromBounds(0, 0, 300, 200));
  fx.host->SetState("S");
  EXPECT_EQ(fx.host->FindControl("V")->GetBounds(), Rect::FromBounds(30, 40, 50, 60));
  EXPECT_EQ(fx.host->FindControl("L")->GetBounds().left, 70);
}

TEST(StateText, ToolWebOnAPanelTakesItsValuesAsTheyAre) {
  TextProject project(
      "Object=MainDialog\nWidth=100\nHeight=100\nend\n"
      "Object=Panel\nName=P\nend\n"
      "Object=Toolweb\nName=V\nParent=P\nAlignment=right,bottom\nend\n"
      "Object=State\nName=S\nObject=Toolweb\nName=V\nLeft=3\nTop=4\nWidth=50\nHeight=60\nend\nendState");
  HostFixture fx(project.folder.Path());
  fx.Create();
  fx.host->SetHostBounds(Rect::FromBounds(0, 0, 900, 900));
  fx.host->SetState("S");
  EXPECT_EQ(fx.host->FindControl("V")->GetBounds(), Rect::FromBounds(3, 4, 50, 60));
}

}  // namespace
}  // namespace ambrelet::runtime_test
