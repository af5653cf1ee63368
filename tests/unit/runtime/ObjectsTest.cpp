// Buttons, labels, edit fields and panels: keys, wiring, sounds, drag
// handles, address bars and the menu panel's hide timer.

#include "RuntimeTestSupport.h"
#include "behaviour/TBAction.h"
#include "base/Errors.h"
#include "runtime/TBButton.h"
#include "runtime/TBEdit.h"
#include "runtime/TBLabel.h"
#include "runtime/TBMainDialog.h"
#include "runtime/TBMainWeb.h"
#include "runtime/TBPanel.h"
#include "runtime/TBToolWeb.h"
#include "skin/TWexButton.h"
#include "skin/TWexForm.h"

namespace ambrelet::runtime_test {
namespace {

// Each test gets a fresh fixture built from the tour folder. Its accessors cast the button's
// control and the panel's form to the fake platform types, and those casts are unchecked.
class Tour : public ::testing::Test {
 protected:
  // The tour pictures are added before Create so they exist when the project loads. A missing
  // picture would leave a panel at the placeholder size instead, as the last test shows.
  Tour() : fx(FixtureFolder("tour")) {
    fx.AddTourPictures();
    fx.Create();
  }
  TQXBuilder& host() { return *fx.host; }
  fake::FakeImageControl& ControlOf(const std::string& button) {
    return static_cast<fake::FakeImageControl&>(Object<TBButton>(host(), button).Control());
  }
  fake::FakeWindow& WindowOf(const std::string& panel) {
    return static_cast<fake::FakeWindow&>(Object<TBPanel>(host(), panel).Form());
  }
  HostFixture fx;
};

// ---- buttons ---------------------------------------------------------

TEST_F(Tour, AClickRunsThePressActionThenPlaysTheSoundFoundBelowTheProjectFolder) {
  // The host is shown and browsed to a second page so that Back has a page to return to. The
  // sounds are then cleared so that only the click's sound is counted.
  host().FormShow();
  fx.MainBrowser().Navigate("http://second.example/");
  fx.platform->sounds.clear();
  auto& back = Object<TBButton>(host(), "Back");
  // Before any click, SoundFileName is the Sound key exactly as written, backslash included.
  EXPECT_EQ(back.SoundFileName(), "Sounds\\click.wav");
  ControlOf("Back").surface_listener->OnClick();
  EXPECT_EQ(fx.MainBrowser().LocationURL(), "http://start.example/");
  // The played path is the relative key resolved under the project folder, and the player receives
  // it with an async prefix.
  const std::string full = FixtureFolder("tour") + "Sounds/click.wav";
  EXPECT_EQ(fx.platform->sounds, std::vector<std::string>{"async " + full});
  // The player keeps the full path for later clicks.
  EXPECT_EQ(back.SoundFileName(), full);
  // The Sound field keeps the original key text even after SoundFileName has been replaced by the
  // full path.
  EXPECT_EQ(back.Sound, "Sounds\\click.wav");
}

// A button whose action moves the window is wired to mouse-down instead of click, while Back keeps
// its click.
TEST_F(Tour, MoveButtonsActOnMouseDownAndHaveNoClick) {
  auto& mover = Object<TBButton>(host(), "Mover");
  EXPECT_TRUE(mover.WiredToMouseDown());
  EXPECT_FALSE(Object<TBButton>(host(), "Back").WiredToMouseDown());
  // A click on the mover must start no drag, because its action runs only on mouse-down.
  ControlOf("Mover").surface_listener->OnClick();
  EXPECT_EQ(fx.HostWindow().move_drags, 0);
  // Any button starts it; no sound, as the button has none.
  ControlOf("Mover").surface_listener->OnMouseDown(MouseEvent{MouseButton::Right, 0, 1, 1});
  EXPECT_EQ(fx.HostWindow().move_drags, 1);
  EXPECT_TRUE(fx.platform->sounds.empty());
}

// The button first gets a Move action, which wires it to mouse-down. State S then gives the same
// button a Refresh action on the main web view.
TEST(Buttons, AMouseDownWiringOnceMadeStaysWhenAStateGivesAnotherCommand) {
  TextProject project(
      "Object=Button\nName=B\nObject=Action\nTarget=Main Dialog\nCommand=Move\nend\nend\n"
      "Object=State\nName=S\nObject=Button\nName=B\nObject=Action\nTarget=Main Web\nCommand=Refresh\n"
      "end\nend\nendState");
  HostFixture fx(project.folder.Path());
  fx.Create();
  auto& button = Object<TBButton>(*fx.host, "B");
  auto& control = static_cast<fake::FakeImageControl&>(button.Control());
  // Switching state changes the button's action but leaves the earlier mouse-down wiring in place.
  fx.host->SetState("S");
  EXPECT_TRUE(button.WiredToMouseDown());
  // The press action is now Refresh: the click runs it, and so does the
  // mouse-down that stayed wired.
  control.surface_listener->OnClick();
  EXPECT_EQ(fx.MainBrowser().ops, std::vector<std::string>{"Refresh"});
  control.surface_listener->OnMouseDown(MouseEvent{MouseButton::Left, 0, 1, 1});
  // The mouse-down now runs Refresh a second time and starts no drag, since Move is no longer the
  // action.
  EXPECT_EQ(fx.MainBrowser().ops, (std::vector<std::string>{"Refresh", "Refresh"}));
  EXPECT_EQ(fx.HostWindow().move_drags, 0);
}

// The parent field is host, panel or none, where none expects a null parent.
TEST(Buttons, KeysParentsVisibilityAndHints) {
  struct Case {
    const char* keys;
    const char* parent;  // "host", "panel" or "none"
    bool visible;
    const char* tooltip;
  };
  // Visible=1 shows the button, while Visible=true leaves it hidden. A label or an unknown name as
  // Parent gives no parent at all, and an empty Hint gives an empty tooltip.
  const Case cases[] = {
      {"Parent=Main Dialog\nVisible=1\nHint=Go back", "host", true, "Go back"},
      {"Parent=P\nVisible=true", "panel", false, ""},
      {"Parent=L\nVisible=1", "none", true, ""},
      {"Parent=Nobody\nVisible=0\nHint=", "none", false, ""},
  };
  for (const Case& c : cases) {
    // Panel P and label L are declared before B so that its Parent key can name them.
    TextProject project(std::string("Object=Panel\nName=P\nend\nObject=Label\nName=L\nend\n"
                                    "Object=Button\nName=B\n") + c.keys + "\nend");
    HostFixture fx(project.folder.Path());
    fx.Create();
    auto& control = static_cast<fake::FakeImageControl&>(Object<TBButton>(*fx.host, "B").Control());
    IWidget* expected = nullptr;
    if (std::string(c.parent) == "host") expected = &fx.host->Window();
    if (std::string(c.parent) == "panel") expected = &Object<TBPanel>(*fx.host, "P").Form();
    EXPECT_EQ(control.parent, expected) << c.keys;
    EXPECT_EQ(control.visible, c.visible) << c.keys;
    EXPECT_EQ(control.tooltip, c.tooltip) << c.keys;
  }
}

TEST(Buttons, AlignmentIsContainmentOfLowerCaseWords) {
  struct Case {
    const char* alignment;
    Anchors anchors;
  };
  // Each anchor is set when its lower-case word appears anywhere in the value, so lefttop gives
  // left and top without any separator. Left,Top gives no anchors because the match is
  // case-sensitive.
  const Case cases[] = {
      {"right,bottom", kAnchorRight | kAnchorBottom},
      {"lefttop", kAnchorLeft | kAnchorTop},
      {"Left,Top", 0},
      {"left,right,top,bottom", kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom},
  };
  for (const Case& c : cases) {
    TextProject project(std::string("Object=Button\nName=B\nAlignment=") + c.alignment + "\nend");
    HostFixture fx(project.folder.Path());
    fx.Create();
    EXPECT_EQ(Object<TBButton>(*fx.host, "B").Control().GetAnchors(), c.anchors) << c.alignment;
  }
}

TEST(Buttons, WithoutASoundKeyOrWithNoSoundAClickIsSilent) {
  // There are three silent cases: no Sound key, the <NoSound> value, and a file that does not
  // exist in the project folder. The Refresh action must still run in each.
  for (const char* sound : {"", "Sound=<NoSound>\n", "Sound=Sounds\\none.wav\n"}) {
    TextProject project(std::string("Object=Button\nName=B\n") + sound +
                        "Object=Action\nTarget=Main Web\nCommand=Refresh\nend\nend");
    HostFixture fx(project.folder.Path());
    fx.Create();
    auto& control = static_cast<fake::FakeImageControl&>(Object<TBButton>(*fx.host, "B").Control());
    control.surface_listener->OnClick();
    EXPECT_TRUE(fx.platform->sounds.empty()) << sound;
    EXPECT_EQ(fx.MainBrowser().ops.back(), "Refresh") << sound;
  }
}

// A fraction in any of these numeric keys makes Create throw a ProjectError. The reported line is
// the same for every key, since each case puts the bad key on the same line of the project text.
TEST(Buttons, ABadNumberEndsTheLoadingWithItsLine) {
  for (const char* key : {"Top", "Left", "InvisibleColor", "ZOrder"}) {
    TextProject project(std::string("Object=Button\nName=B\n") + key + "=1.5\nend");
    HostFixture fx(project.folder.Path());
    try {
      fx.Create();
      ADD_FAILURE() << key;
    } catch (const ProjectError& e) {
      EXPECT_EQ(e.Line(), 5) << key;
    }
  }
}

// ---- labels ----------------------------------------------------------

TEST(Labels, StyleAndTextLinesInTheirOrder) {
  struct Case {
    const char* keys;
    const char* shown;
  };
  // Text takes effect only once the style is Custom Text, so a Text line placed before the Style
  // line shows nothing. Every other style shows its own name as the caption.
  const Case cases[] = {
      {"Style=Custom Text\nText=Hello", "Hello"},
      {"Text=Hello\nStyle=Custom Text", ""},
      {"Style=Page Title\nText=Hello", "Page Title"},
      {"Style=Status", "Status"},
      {"Style=Something", "Something"},
  };
  for (const Case& c : cases) {
    TextProject project(std::string("Object=Label\nName=L\n") + c.keys + "\nend");
    HostFixture fx(project.folder.Path());
    fx.Create();
    EXPECT_EQ(Object<TBLabel>(*fx.host, "L").Caption(), c.shown) << c.keys;
  }
}

TEST(Labels, FontStylesAddUpOneWordALineAndTransparencyNeedsOne) {
  // Each Fontstyle line adds one word, so the Bold,Underline line adds nothing and the result is
  // bold and italic only. Transparent=true leaves label L opaque, while Transparent=1 makes M
  // transparent.
  TextProject project(
      "Object=Label\nName=L\nFontstyle=Bold\nFontstyle=Italic\nFontstyle=Bold,Underline\n"
      "Fontname=Sans\nFontheight=-12\nFontcolor=255\nTransparent=true\nHeight=30\nColor=65280\nend\n"
      "Object=Label\nName=M\nTransparent=1\nend");
  HostFixture fx(project.folder.Path());
  fx.Create();
  auto& l = static_cast<fake::FakeLabel&>(Object<TBLabel>(*fx.host, "L").Control());
  EXPECT_EQ(l.font.styles, kFontBold | kFontItalic);
  EXPECT_EQ(l.font.name, "Sans");
  EXPECT_EQ(l.font.height, -12);
  EXPECT_EQ(l.font.colour, 255u);
  EXPECT_FALSE(l.transparent);
  EXPECT_EQ(l.colour, 65280u);
  // Default size 65 x 17; the Height key sets the height at once.
  EXPECT_EQ(l.bounds, Rect::FromBounds(0, 0, 65, 30));
  EXPECT_TRUE(static_cast<fake::FakeLabel&>(Object<TBLabel>(*fx.host, "M").Control()).transparent);
}

// A left press on a label drags the window it lies on: the host for the host and for a relative
// panel, or the free panel itself. A right press, a label on a button, and an undeclared parent
// name drag nothing.
TEST(Labels, PressingALabelDragsTheSkinnedWindowItLiesOn) {
  TextProject project(
      "Object=Panel\nName=Free\nStyle=Free\nend\n"
      "Object=Panel\nName=Rel\nStyle=Relative\nend\n"
      "Object=Button\nName=B\nParent=Main Dialog\nend\n"
      "Object=Label\nName=OnHost\nParent=Main Dialog\nend\n"
      "Object=Label\nName=OnFree\nParent=Free\nend\n"
      "Object=Label\nName=OnRel\nParent=Rel\nend\n"
      "Object=Label\nName=OnButton\nParent=B\nend\n"
      "Object=Label\nName=Nowhere\nParent=L\nend");
  HostFixture fx(project.folder.Path());
  fx.Create();
  TQXBuilder& host = *fx.host;
  // The helper asserts that the label got a mouse-down handler, then presses at 3,4 with the
  // chosen mouse button.
  auto press = [&](const std::string& label, MouseButton button) {
    auto& control = static_cast<fake::FakeLabel&>(Object<TBLabel>(host, label).Control());
    ASSERT_NE(control.mouse_down, nullptr);
    control.mouse_down->OnMouseDown(MouseEvent{button, 0, 3, 4});
  };
  auto& free_window = static_cast<fake::FakeWindow&>(Object<TBPanel>(host, "Free").Form());
  press("OnHost", MouseButton::Right);
  EXPECT_EQ(fx.HostWindow().move_drags, 0);
  press("OnHost", MouseButton::Left);
  EXPECT_EQ(fx.HostWindow().move_drags, 1);
  press("OnFree", MouseButton::Left);
  EXPECT_EQ(free_window.move_drags, 1);
  // A relative panel's press drags the host window.
  press("OnRel", MouseButton::Left);
  EXPECT_EQ(fx.HostWindow().move_drags, 2);
  // Neither of these two presses may move either counter, which the two checks below confirm.
  press("OnButton", MouseButton::Left);
  press("Nowhere", MouseButton::Left);
  EXPECT_EQ(fx.HostWindow().move_drags, 2);
  EXPECT_EQ(free_window.move_drags, 1);
}

// ---- edit fields -----------------------------------------------------

TEST(Edits, AddressBarsBindByTheTextFromTheTwelfthCharacter) {
  struct Case {
    const char* style;
    const char* bound;  // "main", "view" or "none"
  };
  // The browser is named by the style text from index 11 onward. Addressbar Main Web gives Main
  // Web, and Addressbar:News gives News. The lower-case news still binds the tool web, while no
  // name, an unknown name or a label binds nothing. Every case still makes an address combo.
  const Case cases[] = {
      {"Addressbar Main Web", "main"},
      {"Addressbar:News", "view"},
      {"Addressbar news", "view"},
      {"Addressbar", "none"},
      {"Addressbar Nobody", "none"},
      {"Addressbar L", "none"},
  };
  for (const Case& c : cases) {
    TextProject project(std::string("Object=Toolweb\nName=News\nend\nObject=Label\nName=L\nend\n"
                                    "Object=Edit\nName=E\nStyle=") + c.style + "\nend");
    HostFixture fx(project.folder.Path());
    fx.Create();
    auto& edit = Object<TBEdit>(*fx.host, "E");
    ASSERT_NE(edit.Control(), nullptr) << c.style;
    EXPECT_EQ(edit.Control()->Kind(), EditKind::AddressCombo) << c.style;
    IBrowser* expected = nullptr;
    if (std::string(c.bound) == "main") expected = &fx.host->Web();
    if (std::string(c.bound) == "view") expected = &Object<TBToolWeb>(*fx.host, "News").Browser();
    EXPECT_EQ(edit.BoundBrowser(), expected) << c.style;
  }
}

// An address bar navigates on Enter, on a picked entry, and on SetTextCommand followed by
// NavigateCommand. SetAddressText goes the other way and writes the browser's address into the
// control.
TEST(Edits, AddressBarsNavigateOnEnterPickAndCommand) {
  TextProject project("Object=Edit\nName=A\nStyle=Addressbar Main Web\nend\n"
                      "Object=Edit\nName=S\nStyle=Simple\nend");
  HostFixture fx(project.folder.Path());
  fx.Create();
  auto& address = Object<TBEdit>(*fx.host, "A");
  auto& control = static_cast<fake::FakeEdit&>(*address.Control());
  control.UserType("http://typed.example/");
  control.UserEnter();
  EXPECT_EQ(fx.MainBrowser().LocationURL(), "http://typed.example/");
  control.UserPick("http://picked.example/");
  EXPECT_EQ(fx.MainBrowser().LocationURL(), "http://picked.example/");
  address.SetTextCommand("http://command.example/");
  address.NavigateCommand();
  EXPECT_EQ(fx.MainBrowser().LocationURL(), "http://command.example/");
  // The browser side: a new address replaces the text.
  address.SetAddressText("http://elsewhere.example/");
  EXPECT_EQ(control.text, "http://elsewhere.example/");

  auto& simple = Object<TBEdit>(*fx.host, "S");
  // The op count is taken here so that any navigation caused by the Simple edit would show up as a
  // new op.
  const auto ops = fx.MainBrowser().ops.size();
  simple.SetTextCommand("http://simple.example/");
  simple.NavigateCommand();
  static_cast<fake::FakeEdit&>(*simple.Control()).UserEnter();
  EXPECT_EQ(fx.MainBrowser().ops.size(), ops);
}

// The unknown style Fancy makes no control and asks the platform for no edit, but Left is still
// read. The calls after it run with a null control.
TEST(Edits, AStyleOfNoKindMakesNoControlButNumbersAreStillChecked) {
  TextProject project("Object=Edit\nName=E\nFontname=Sans\nStyle=Fancy\nVisible=1\nLeft=4\nend");
  HostFixture fx(project.folder.Path());
  fx.Create();
  auto& edit = Object<TBEdit>(*fx.host, "E");
  EXPECT_EQ(edit.Control(), nullptr);
  EXPECT_EQ(edit.Left, 4);
  EXPECT_TRUE(fx.platform->edits.empty());
  edit.SetTextCommand("ignored");
  edit.Reposition();

  // Even with no control, a non-numeric Color still fails the load.
  TextProject bad("Object=Edit\nName=E\nStyle=Fancy\nColor=red\nend");
  HostFixture fx2(bad.folder.Path());
  EXPECT_THROW(fx2.Create(), ProjectError);
}

TEST(Edits, RepositionByStyleAndThreeD) {
  struct Case {
    const char* keys;
    Rect bounds;
    int item_height;
    bool border;
  };
  // Simple keeps the state's bounds 10,10,200,20 with item height 0, and ThreeD decides the
  // border. An address bar with ThreeD=1 keeps those bounds with item height 14, which is 20 less
  // 6. A flat address bar moves 3 left and 3 up, grows 22 wider and 6 taller, and takes item
  // height 20.
  const Case cases[] = {
      {"Style=Simple\nThreeD=1", Rect::FromBounds(10, 10, 200, 20), 0, true},
      {"Style=Simple", Rect::FromBounds(10, 10, 200, 20), 0, false},
      {"Style=Addressbar Main Web\nThreeD=1", Rect::FromBounds(10, 10, 200, 20), 14, true},
      {"Style=Addressbar Main Web\nThreeD=0", Rect::FromBounds(7, 7, 222, 26), 20, false},
      {"Style=Addressbar Main Web\nAlignment=top", Rect::FromBounds(12, 7, 222, 26), 20, false},
  };
  for (const Case& c : cases) {
    // Parent acts on the control, so it follows the Style line.
    TextProject project(std::string("Object=MainDialog\nWidth=400\nend\nObject=Edit\nName=E\n") + c.keys +
                        "\nParent=Main Dialog\nend\nObject=State\nName=S\nObject=Edit\nName=E\n"
                        "Left=10\nTop=10\nWidth=200\nHeight=20\nend\nendState");
    HostFixture fx(project.folder.Path());
    fx.Create();
    // No skin picture: dW and dH are the window's own size.
    fx.host->SetHostBounds(Rect::FromBounds(0, 0, 600, 300));
    // Entering state S sets Left, Top, Width and Height, which repositions the edit against the
    // host size set just above.
    fx.host->SetState("S");
    auto& control = static_cast<fake::FakeEdit&>(*Object<TBEdit>(*fx.host, "E").Control());
    EXPECT_EQ(control.bounds, c.bounds) << c.keys;
    EXPECT_EQ(control.item_height, c.item_height) << c.keys;
    EXPECT_EQ(control.border, c.border) << c.keys;
    EXPECT_EQ(control.parent, &fx.host->Window()) << c.keys;
  }
}

// EditStyles repeats Address's style, so Address keeps the same control object and its bounds.
TEST_F(Tour, AStateThatRepeatsAStyleKeepsTheControlAndANewStyleKeepsItsPlace) {
  auto& address = Object<TBEdit>(host(), "Address");
  auto& search = Object<TBEdit>(host(), "Search");
  IEditControl* address_control = address.Control();
  static_cast<fake::FakeEdit*>(search.Control())->UserType("kept?");
  host().SetState("EditStyles");
  EXPECT_EQ(address.Control(), address_control);
  EXPECT_EQ(address.Control()->GetBounds(), Rect::FromBounds(10, 10, 200, 20));
  // Registry Buffered became Simple: a new control on the same window.
  ASSERT_NE(search.Control(), nullptr);
  EXPECT_EQ(search.Control()->Kind(), EditKind::SingleLine);
  EXPECT_EQ(search.Control()->Parent(), &host().Window());
  EXPECT_EQ(search.Style(), "Simple");
}

// ---- panels ----------------------------------------------------------

TEST_F(Tour, RelativePanelsFollowTheHostAndDragIt) {
  // After FormShow the side panel sits at 170,100. It keeps its 50,20 offset from the host, so
  // moving the host to 200,150 puts it at 250,170.
  host().FormShow();
  auto& side = WindowOf("Side");
  EXPECT_EQ(side.bounds.left, 170);
  EXPECT_EQ(side.bounds.top, 100);
  EXPECT_TRUE(side.keep_above);
  fx.HostWindow().UserMove(200, 150);
  EXPECT_EQ(side.bounds, Rect::FromBounds(250, 170, kPanelW, kPanelH));
  // Anchored right: keeps its distance to the host's right edge.
  host().SetState("SideRight");
  // Anchored right, the panel's left is the host's left plus 50 plus the host width beyond the
  // skin width. That is 500 here and 600 after the resize.
  EXPECT_EQ(side.bounds.left, 200 + 50 + (500 - kSkinW));
  fx.HostWindow().UserResize(600, 350);
  EXPECT_EQ(side.bounds.left, 200 + 50 + (600 - kSkinW));
  // Pressing the panel's picture drags the host window.
  side.surface_listener->OnMouseDown(MouseEvent{MouseButton::Left, 0, 5, 5});
  EXPECT_EQ(fx.HostWindow().move_drags, 1);
  EXPECT_EQ(side.move_drags, 0);
}

TEST(Panels, StylesDecideStayOnTopAndDragging) {
  struct Case {
    const char* style;
    bool above;
    int panel_drags;
    int host_drags;
  };
  // The style match is exact, so lower-case free neither keeps the panel above nor drags anything.
  // Only Free and Very Free drag the panel itself, and only Relative drags the host. Of the two
  // presses sent below, only the left one counts.
  const Case cases[] = {
      {"Free", false, 1, 0},
      {"Very Free", true, 1, 0},
      {"free", false, 0, 0},
      {"Relative", true, 0, 1},
      {"Menu", true, 0, 0},
  };
  for (const Case& c : cases) {
    TextProject project(std::string("Object=Panel\nName=P\nStyle=") + c.style + "\nVisible=yes\nend");
    HostFixture fx(project.folder.Path());
    fx.Create();
    auto& window = static_cast<fake::FakeWindow&>(Object<TBPanel>(*fx.host, "P").Form());
    EXPECT_EQ(window.keep_above, c.above) << c.style;
    // Visible=yes is not taken as visible, so every panel stays hidden.
    EXPECT_FALSE(window.visible) << c.style;
    window.surface_listener->OnMouseDown(MouseEvent{MouseButton::Right, 0, 1, 1});
    window.surface_listener->OnMouseDown(MouseEvent{MouseButton::Left, 0, 1, 1});
    EXPECT_EQ(window.move_drags, c.panel_drags) << c.style;
    EXPECT_EQ(fx.HostWindow().move_drags, c.host_drags) << c.style;
  }
}

TEST_F(Tour, AMenuPanelHidesWhenThePointerLeavesItsVisiblePixels) {
  auto& panel = Object<TBPanel>(host(), "Menu");
  auto& window = WindowOf("Menu");
  auto& timer = static_cast<fake::FakeTimer&>(panel.HideTimer());
  // The hide timer ticks every 30 and stays off until the panel is shown.
  EXPECT_EQ(timer.interval, 30);
  EXPECT_FALSE(timer.enabled);
  // Placed relative to the host at load: (450 + 120 - 450, 80 + 80 - 80).
  ASSERT_EQ(window.bounds, Rect::FromBounds(120, 80, kMenuW, kMenuH));

  panel.Show();
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(timer.enabled);
  // The pointer is over an opaque pixel, so the tick keeps the menu shown.
  fx.platform->screen.pointer = {130, 90};  // an opaque pixel
  EXPECT_TRUE(timer.Tick());
  EXPECT_TRUE(window.visible);
  // Column 0 is key-coloured, so a pointer there counts as outside. The tick hides the menu and
  // stops the timer.
  fx.platform->screen.pointer = {120, 90};  // column 0 is key-coloured
  EXPECT_TRUE(timer.Tick());
  EXPECT_FALSE(window.visible);
  EXPECT_FALSE(timer.enabled);

  // Shown again (here as the window system reports it), it watches again.
  window.visible = true;
  // Shown again, the panel restarts its timer from the window system's shown event alone, without
  // Show being called.
  window.window_listener->OnShown();
  EXPECT_TRUE(timer.enabled);
  // Left plus width is one pixel past the right edge, so the pointer there counts as outside.
  fx.platform->screen.pointer = {120 + kMenuW, 90};  // the right edge is outside
  timer.Tick();
  EXPECT_FALSE(window.visible);
  EXPECT_FALSE(timer.enabled);
}

// Side and Palette are not menu panels, so Show leaves their hide timers disabled.
TEST_F(Tour, OnlyMenuPanelsStartTheHideTimer) {
  Object<TBPanel>(host(), "Side").Show();
  Object<TBPanel>(host(), "Palette").Show();
  EXPECT_FALSE(Object<TBPanel>(host(), "Side").HideTimer().IsEnabled());
  EXPECT_FALSE(Object<TBPanel>(host(), "Palette").HideTimer().IsEnabled());
}

TEST(Panels, BitmapSizesTheWindowAndAMissingPictureGivesThePlaceholderSize) {
  // The Bitmap key names a file that does not exist, so the window takes the 100 by 100
  // placeholder size.
  TextProject project("Object=Panel\nName=P\nBitmap=Graphics\\none.bmp\nend");
  HostFixture fx(project.folder.Path());
  fx.Create();
  const Rect r = Object<TBPanel>(*fx.host, "P").Form().GetBounds();
  EXPECT_EQ(r.Width(), 100);
  EXPECT_EQ(r.Height(), 100);
}

}  // namespace
}  // namespace ambrelet::runtime_test
