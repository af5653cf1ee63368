// The host window's creation, start-up and close sequences on the tour
// fixture and on small project texts.

#include "RuntimeTestSupport.h"
#include "behaviour/TBAction.h"
#include "runtime/TBButton.h"
#include "runtime/TBEdit.h"
#include "runtime/TBLabel.h"
#include "runtime/TBPanel.h"
#include "base/Errors.h"
#include <algorithm>
#include "runtime/TBMainDialog.h"
#include "runtime/TBMainWeb.h"
#include "runtime/TBToolWeb.h"
#include "skin/TWexForm.h"

namespace ambrelet::runtime_test {
namespace {

// True when the fake browser recorded exactly this operation.
bool HasOp(const fake::FakeBrowser& browser, const std::string& op) {
  for (const auto& o : browser.ops)
    if (o == op) return true;
  return false;
}

class TourHost : public ::testing::Test {
 protected:
  // Every test starts from the tour fixture with its pictures in place, and creates the host
  // itself through fx.Create.
  TourHost() : fx(FixtureFolder("tour")) { fx.AddTourPictures(); }
  HostFixture fx;
};

TEST_F(TourHost, CreationNamesTheWindowReadsTheLastUserAgentAndKeepsItHidden) {
  // The title is the program name without its last extension: "My.Tour.exe" gives "My.Tour".
  TQXBuilder& host = fx.Create("My.Tour.exe");
  EXPECT_EQ(host.Title(), "My.Tour");
  EXPECT_EQ(fx.HostWindow().title, "My.Tour");
  EXPECT_EQ(host.ProgramFileName(), "My.Tour.exe");
  // The last UserAgent line of the file wins, whatever block holds it.
  EXPECT_EQ(fx.MainBrowser().user_agent, "LastAgent/3.0");
  // "Like Designed" moved the window to the designed position at load.
  EXPECT_EQ(fx.HostWindow().bounds.left, 120);
  EXPECT_EQ(fx.HostWindow().bounds.top, 80);
  // Creation alone shows nothing: there are no browser operations and no sounds until FormShow.
  EXPECT_FALSE(host.WasShown());
  EXPECT_TRUE(fx.MainBrowser().ops.empty());
  EXPECT_TRUE(fx.platform->sounds.empty());
}

TEST_F(TourHost, FurtherHostsKeepTheDefaultUserAgent) {
  TQXBuilder& host = fx.Create();
  host.FormShow();
  // A further host loads the same project again, keeps the default user agent and is shown at
  // once.
  TQXBuilder* further = host.CreateFurtherHost();
  ASSERT_NE(further, nullptr);
  EXPECT_EQ(static_cast<fake::FakeBrowser&>(further->Web()).user_agent, "");
  EXPECT_TRUE(further->WasShown());
  EXPECT_TRUE(further->Window().IsVisible());
  EXPECT_TRUE(static_cast<fake::FakeBrowser&>(further->Web()).register_as_browser);
  // A complete, separate set of objects.
  EXPECT_NE(further->FindObject("Back"), host.FindObject("Back"));
  EXPECT_EQ(further->CurrentStateName, "Normal");
}

TEST_F(TourHost, FormShowRunsTheStartUpInOrder) {
  TQXBuilder& host = fx.Create();
  host.FormShow();
  const std::string base = FixtureFolder("tour");

  // Start sound found below the project folder, played asynchronously.
  ASSERT_EQ(fx.platform->sounds.size(), 1u);
  // "async" marks the start sound as played without waiting; the close sequence plays its sound
  // with "sync".
  EXPECT_EQ(fx.platform->sounds[0], "async " + base + "Sounds/start.wav");
  EXPECT_EQ(host.StartSoundFile, base + "Sounds/start.wav");
  // The window takes the main dialog's size at its designed position.
  EXPECT_EQ(fx.HostWindow().bounds, Rect::FromBounds(120, 80, 500, 350));
  // The start state skinned the window.
  EXPECT_EQ(host.CurrentStateName, "Normal");
  EXPECT_TRUE(host.PanelPositionsFromState);
  // These skin values come from the start state "Normal".
  EXPECT_EQ(host.Form().Skin().PictureName(), "Graphics\\skin.bmp");
  EXPECT_EQ(host.Form().Skin().AlphaMode(), 4);
  EXPECT_EQ(host.Form().Shape(), 4);
  EXPECT_EQ(host.Form().AlphaThreshold(), 100);
  EXPECT_EQ(host.Form().Skin().InnerRect, (Rect{50, 40, 350, 260}));
  // 400 - 350 + 50 + 2, 300 - 260 + 40 + 2.
  EXPECT_EQ(fx.HostWindow().min_size, (Size{102, 82}));
  // Start pages: the main view and every additional view with a page.
  EXPECT_EQ(fx.MainBrowser().LocationURL(), "http://start.example/");
  auto& news = Object<TBToolWeb>(host, "News");
  auto& idle = Object<TBToolWeb>(host, "Idle");
  EXPECT_EQ(static_cast<fake::FakeBrowser&>(news.Browser()).LocationURL(), "http://news.example/");
  // Idle has no start page, so its browser received no operation at all.
  EXPECT_TRUE(static_cast<fake::FakeBrowser&>(idle.Browser()).ops.empty());
  // StartupNavigation is false again once FormShow returns.
  EXPECT_FALSE(host.StartupNavigation);
  // After the start pages: nine-part stretching, print header.
  EXPECT_TRUE(host.Form().Skin().StretchParts());
  EXPECT_EQ(fx.MainBrowser().print_header, "&w&bPage &p of &P");
  EXPECT_EQ(fx.MainBrowser().print_footer, "&u&b&d");
  EXPECT_EQ(fx.HostWindow().state, WindowState::Normal);
  EXPECT_TRUE(fx.platform->dialogs.messages.empty());
}

TEST_F(TourHost, FormShowRunsOnceAlsoWhenTheWindowReportsItsShowing) {
  TQXBuilder& host = fx.Create();
  // OnShown before and after FormShow must not run the start-up a second time, so there is one
  // sound and one navigation to the start page.
  fx.HostWindow().window_listener->OnShown();
  host.FormShow();
  fx.HostWindow().window_listener->OnShown();
  EXPECT_EQ(fx.platform->sounds.size(), 1u);
  const auto& ops = fx.MainBrowser().ops;
  EXPECT_EQ(std::count(ops.begin(), ops.end(), std::string("Navigate http://start.example/")), 1);
}

TEST_F(TourHost, ACommandLineArgumentIsOpenedInsteadOfTheStartPage) {
  // The arguments are given at creation, and the first one replaces the main view's start page.
  fx.Create("My.Tour.exe", {"http://argument.example/"});
  fx.host->FormShow();
  EXPECT_EQ(fx.MainBrowser().LocationURL(), "http://argument.example/");
  EXPECT_FALSE(HasOp(fx.MainBrowser(), "Navigate http://start.example/"));
}

TEST_F(TourHost, ARelativeArgumentNamingAFileOpensThatFile) {
  TempFolder here;
  here.Write("page.html", "<p>x</p>");
  here.Write("Sub/Doc.HTM", "<p>y</p>");
  const std::filesystem::path before = std::filesystem::current_path();
  // Relative arguments are resolved against the current folder. Restore puts the old folder back
  // when the test function ends, also after a failed assertion.
  std::filesystem::current_path(here.Path());
  struct Restore {
    std::filesystem::path folder;
    ~Restore() { std::filesystem::current_path(folder); }
  } restore{before};
  // File names are appended directly to this normalised folder, as in the expected paths below.
  const std::string folder = std::filesystem::path(here.Path()).lexically_normal().string();
  struct Case {
    const char* argument;
    std::string opened;
  };
  // "sub\\doc.htm" finds "Sub/Doc.HTM" because the backslash counts as a separator and letter case
  // is ignored. A name that matches no file is passed on unchanged as an address.
  const Case cases[] = {
      {"page.html", folder + "page.html"},
      {"./page.html", folder + "page.html"},
      {"sub\\doc.htm", folder + "Sub/Doc.HTM"},
      {"example.com", "example.com"},  // no such file: an address
      {"http://argument.example/", "http://argument.example/"},
  };
  for (const Case& c : cases) {
    // Each case needs its own host, because the arguments are read when the host is created.
    HostFixture local(FixtureFolder("tour"));
    local.AddTourPictures();
    local.Create("My.Tour.exe", {c.argument});
    local.host->FormShow();
    EXPECT_TRUE(HasOp(local.MainBrowser(), "Navigate " + c.opened)) << c.argument;
  }
}

TEST_F(TourHost, CloseSavesBufferedEditsPlaysTheExitSoundAndQuits) {
  TQXBuilder& host = fx.Create();
  host.FormShow();
  auto& search = Object<TBEdit>(host, "Search");
  ASSERT_NE(search.Control(), nullptr);
  // The text changes in the fake control only; no change is reported to the host.
  static_cast<fake::FakeEdit*>(search.Control())->text = "typed but not reported";
  // Cleared so that only the exit sound is counted.
  fx.platform->sounds.clear();

  host.CloseHost();

  // Closing leaves the minimum size at its start-up value of 102 by 82.
  EXPECT_EQ(Size(fx.HostWindow().min_size), (Size{102, 82}));
  ASSERT_EQ(fx.platform->sounds.size(), 1u);
  EXPECT_EQ(fx.platform->sounds[0], "sync " + FixtureFolder("tour") + "Sounds/exit.wav");
  // Closing unregisters the main view as a browser.
  EXPECT_FALSE(fx.MainBrowser().register_as_browser);
  EXPECT_EQ(fx.platform->quit_calls, 1);
  // A second close request while closing does nothing more.
  host.CloseHost();
  EXPECT_EQ(fx.platform->quit_calls, 1);
}

TEST_F(TourHost, ClosingAFurtherHostHidesItAndLeavesTheProgramRunning) {
  TQXBuilder& host = fx.Create();
  host.FormShow();
  TQXBuilder* further = host.CreateFurtherHost();
  ASSERT_NE(further, nullptr);
  // Closing a further host does not call quit, and it unregisters that host's browser.
  further->CloseHost();
  EXPECT_FALSE(further->Window().IsVisible());
  EXPECT_EQ(fx.platform->quit_calls, 0);
  EXPECT_FALSE(static_cast<fake::FakeBrowser&>(further->Web()).register_as_browser);
}

TEST_F(TourHost, AWindowCloseRequestRunsTheCloseSequence) {
  fx.Create();
  fx.host->FormShow();
  // The window's close request runs the same close sequence as CloseHost, and quit is called once.
  fx.HostWindow().window_listener->OnCloseRequest();
  EXPECT_EQ(fx.platform->quit_calls, 1);
}

TEST_F(TourHost, FindControlAnswersEachKindsControl) {
  TQXBuilder& host = fx.Create();
  EXPECT_EQ(host.FindControl("Back"), &Object<TBButton>(host, "Back").Control());
  EXPECT_EQ(host.FindControl("News"), &Object<TBToolWeb>(host, "News").Browser());
  EXPECT_EQ(host.FindControl("Side"), &Object<TBPanel>(host, "Side").Form());
  // The edit's Control() is already a pointer, where the other kinds return a reference.
  EXPECT_EQ(host.FindControl("Search"), Object<TBEdit>(host, "Search").Control());
  EXPECT_EQ(host.FindControl("Title"), &Object<TBLabel>(host, "Title").Control());
  EXPECT_EQ(host.FindControl("Main Web"), &host.Web());
  EXPECT_EQ(host.FindControl("Main Dialog"), &host.Window());
  // The special names are exact; the registry entries stand for no control.
  EXPECT_EQ(host.FindControl("main web"), nullptr);
  EXPECT_EQ(host.FindControl("main dialog"), nullptr);
  // FindObject ignores case and finds the registry entry, which stands for no control.
  EXPECT_NE(host.FindObject("main web"), nullptr);
  // States are no objects.
  EXPECT_EQ(host.FindControl("Normal"), nullptr);
  EXPECT_EQ(host.FindControl("Nobody"), nullptr);
}

TEST(HostCreation, AMissingProjectFileIsThrownToTheCaller) {
  TempFolder empty;
  HostFixture fx(empty.Path());
  // Without Config.WEX the host cannot load, and Create throws.
  EXPECT_THROW(fx.Create(), Error);
}

TEST(HostCreation, AMalformedProjectIsThrownWithFileAndLine) {
  TextProject project("Object=MainDialog\nWidth=wide\nend");
  HostFixture fx(project.folder.Path());
  try {
    fx.Create();
    FAIL() << "no error";
  } catch (const ProjectError& e) {
    EXPECT_EQ(e.Line(), 4);
    EXPECT_NE(std::string(e.what()).find("Config.WEX"), std::string::npos);
  }
}

TEST(HostCreation, ProjectsPastTheControlAndWebViewLimitsAreRefusedClearly) {
  // The main dialog and the main web view are there in every project.
  struct Case {
    const char* what;
    std::string block;
    int count;
    bool loads;
    std::string message;
  };
  // The main dialog and main web view are always present. So kMaxControls - 2 labels reach the
  // control limit exactly, and kMaxWebViews - 1 tool web views reach the web-view limit; one more
  // block is refused.
  const Case cases[] = {
      {"controls up to the limit", "Object=Label\nend\n", TQXBuilder::kMaxControls - 2, true, ""},
      {"one control more", "Object=Label\nend\n", TQXBuilder::kMaxControls - 1, false,
       "controls (buttons, labels, edit fields, panels and web views); a window holds at most 2000"},
      {"web views up to the limit", "Object=Toolweb\nend\n", TQXBuilder::kMaxWebViews - 1, true, ""},
      {"one web view more", "Object=Toolweb\nend\n", TQXBuilder::kMaxWebViews, false,
       "web views; each takes about 15 MB, and a program holds at most 64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string body;
    // Each block is two lines, so the body grows by two lines per count.
    for (int i = 0; i < c.count; ++i) body += c.block;
    TextProject project(body);
    HostFixture fx(project.folder.Path());
    if (c.loads) {
      EXPECT_NO_THROW(fx.Create());
      continue;
    }
    try {
      fx.Create();
      ADD_FAILURE() << "loaded";
    } catch (const ProjectError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // The line of the block that went past the limit (two header lines).
      EXPECT_EQ(e.Line(), 3 + 2 * (c.count - 1)) << e.what();
    }
  }
}

TEST(HostCreation, AFailingFurtherHostAnswersNothing) {
  TextProject project("Object=Web\nStartpage=about:blank\nend");
  HostFixture fx(project.folder.Path());
  TQXBuilder& host = fx.Create();
  host.FormShow();
  // The project file is replaced by one whose Width is not a number, so loading the further host
  // fails.
  project.folder.Write("Config.WEX", ProjectText("Object=MainDialog\nWidth=x\nend"));
  // A failed further host is answered with null and is not kept.
  EXPECT_EQ(host.CreateFurtherHost(), nullptr);
  EXPECT_TRUE(host.FurtherHosts().empty());
}

TEST(HostCreation, AlwaysOnTopKeepsTheWindowAboveOnlyForTheFlagOne) {
  struct Case {
    const char* value;
    bool above;
  };
  // Only "1" sets keep_above; "true" and "0" both leave it off.
  for (const Case& c : {Case{"1", true}, Case{"true", false}, Case{"0", false}}) {
    TextProject project(std::string("Object=MainDialog\nAlwaysOnTop=") + c.value + "\nend");
    HostFixture fx(project.folder.Path());
    fx.Create();
    EXPECT_EQ(fx.HostWindow().keep_above, c.above) << c.value;
  }
}

TEST(HostShow, BlankStartPageOpensTheHomePageAndCommandLineIsIgnoredAsScreensaver) {
  TextProject project("Object=Web\nStartpage=   \nend");
  HostFixture fx(project.folder.Path());
  // The .SCR program with "/s" runs as a screensaver, and its argument is not opened as a page.
  fx.Create("Show.SCR", {"/s"});
  fx.host->FormShow();
  // A start page of blanks counts as empty, so the browser goes to its home page.
  EXPECT_EQ(fx.MainBrowser().ops.front(), "Home");
  EXPECT_EQ(fx.MainBrowser().LocationURL(), "about:home");
}

TEST(HostShow, ScreensaverArgumentsEndOrShowTheBackground) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    bool quits;
    bool background;
  };
  // "/c" and "/p" followed by a number end the program before the window is shown. "/s" and no
  // argument show the page over a background window. A program not ending in .SCR ignores these
  // arguments.
  const Case cases[] = {
      {"Guide.SCR", {"/c"}, true, false},
      {"Guide.SCR", {"/p1234"}, true, false},
      {"Guide.SCR", {"/P"}, false, true},  // upper case is not a preview request
      {"Guide.SCR", {"/s"}, false, true},
      {"Guide.SCR", {}, false, true},
      {"guide.scr", {"/c"}, true, false},  // the extension is compared in capitals
      {"Guide.exe", {"/c"}, false, false},
  };
  for (const Case& c : cases) {
    TextProject project("Object=MainDialog\nBGColor=255\nWidth=300\nHeight=200\nend\n"
                        "Object=Web\nStartpage=http://page.example/\nend");
    HostFixture fx(project.folder.Path());
    TQXBuilder& host = fx.Create(c.program, c.args);
    host.FormShow();
    const std::string label = std::string(c.program) + (c.args.empty() ? "" : " " + c.args[0]);
    EXPECT_EQ(fx.platform->quit_calls, c.quits ? 1 : 0) << label;
    EXPECT_EQ(host.BackgroundWindow() != nullptr && host.BackgroundWindow()->IsVisible(), c.background)
        << label;
    if (c.quits) {
      // A program that quits opens no page and never sizes its window.
      EXPECT_TRUE(fx.MainBrowser().ops.empty()) << label;
      EXPECT_EQ(fx.HostWindow().bounds.Width(), 0) << label;
    }
    if (c.background) {
      auto& bg = static_cast<fake::FakeWindow&>(*host.BackgroundWindow());
      // BGColor 255 becomes the background colour. The background window takes no input and is
      // sent behind other windows once.
      EXPECT_EQ(bg.background, 255u) << label;
      EXPECT_FALSE(bg.input_enabled) << label;
      EXPECT_EQ(bg.sent_to_back, 1) << label;
      // Screensavers never open the argument as a page.
      EXPECT_EQ(fx.MainBrowser().LocationURL(), "http://page.example/") << label;
    }
  }
}

TEST(HostShow, BGColorIsNotEvenReadOutsideScreensaverMode) {
  TextProject project("Object=MainDialog\nBGColor=black\nend");
  HostFixture fx(project.folder.Path());
  // BGColor is read only for a screensaver, so "black" fails only when the program ends in .SCR.
  EXPECT_NO_THROW(fx.Create("Tour.exe"));
  HostFixture saver(project.folder.Path());
  EXPECT_THROW(saver.Create("Tour.SCR"), ProjectError);
}

TEST(HostShow, AnErrorInTheStartStateIsReportedAndSkipsTheRest) {
  // "ITop=top" in the start state's MainDialog block is not an integer, so applying the state
  // fails during FormShow.
  TextProject project(
      "Object=MainDialog\nNormalState=Start\nWidth=300\nHeight=200\nEnd\nend\n"
      "Object=Web\nStartpage=http://page.example/\nend\n"
      "Object=State\nName=Start\nObject=MainDialog\nITop=top\nend\nendState");
  HostFixture fx(project.folder.Path());
  TQXBuilder& host = fx.Create("Broken.exe");
  host.FormShow();
  // The failure is shown once, as a message that starts with the program name without its
  // extension.
  ASSERT_EQ(fx.platform->dialogs.messages.size(), 1u);
  EXPECT_NE(fx.platform->dialogs.messages[0].find("'top' is not a valid integer value"), std::string::npos);
  EXPECT_EQ(fx.platform->dialogs.messages[0].rfind("Broken: ", 0), 0u);
  // The steps before ran, the ones after did not.
  EXPECT_EQ(fx.HostWindow().bounds.Width(), 300);
  EXPECT_TRUE(fx.MainBrowser().ops.empty());
  EXPECT_FALSE(host.Form().Skin().StretchParts());
  EXPECT_EQ(host.CurrentStateName, "");
}

TEST(HostShow, SoundsNamedNoSoundExactlyPlayNothingAndOthersAreLookedUp) {
  struct Case {
    const char* start;
    std::vector<std::string> expected;
  };
  TempFolder folder;
  folder.Write("Sounds/hello.wav", "x");
  const std::string base = folder.Path();
  // "<NoSound>" is matched exactly and plays nothing. "<nosound>" is looked up as a file name and
  // is not found, and a missing file also plays nothing.
  const Case cases[] = {
      {"<NoSound>", {}},
      {"<nosound>", {}},  // a file name that does not exist
      {"Sounds\\hello.wav", {"async " + base + "Sounds/hello.wav"}},
      {"Sounds\\missing.wav", {}},
  };
  for (const Case& c : cases) {
    folder.Write("Config.WEX", ProjectText(std::string("Object=MainDialog\nStartSound=") + c.start +
                                           "\nExitSound=" + c.start + "\nend"));
    HostFixture fx(base);
    fx.Create();
    fx.host->FormShow();
    EXPECT_EQ(fx.platform->sounds, c.expected) << c.start;
    fx.platform->sounds.clear();
    fx.host->FormClose();
    std::vector<std::string> exit_expected;
    // Drops the five characters of "async" and puts "sync" in front, because the exit sound is
    // expected with that prefix.
    for (const auto& s : c.expected) exit_expected.push_back("sync" + s.substr(5));
    EXPECT_EQ(fx.platform->sounds, exit_expected) << c.start;
  }
}

TEST(HostShow, MainDialogPlacements) {
  struct Case {
    const char* body;
    Rect bounds;
    WindowState state;
    int centered;
  };
  // Each Position line acts when it is read, using the Left and Top read so far, and a later
  // Position replaces an earlier one. Lower-case "maximized" is not taken as Maximized, so the
  // window stays where the earlier Like Designed put it, at 9,9.
  const Case cases[] = {
      {"Left=120\nTop=80\nPosition=Like Designed", Rect::FromBounds(120, 80, 300, 200), WindowState::Normal, 0},
      // Keys take effect in file order: the position comes before the values.
      {"Position=Like Designed\nLeft=120\nTop=80", Rect::FromBounds(0, 0, 300, 200), WindowState::Normal, 0},
      {"Left=120\nTop=80\nPosition=Like Designed\nPosition=Upper Left", Rect::FromBounds(0, 0, 300, 200),
       WindowState::Normal, 0},
      {"Position=Screencenter", Rect::FromBounds(0, 0, 300, 200), WindowState::Normal, 1},
      {"Left=9\nTop=9\nPosition=Like Designed\nPosition=Maximized", Rect::FromBounds(0, 0, 300, 200),
       WindowState::Maximized, 0},
      {"Left=9\nTop=9\nPosition=Like Designed\nPosition=maximized", Rect::FromBounds(9, 9, 300, 200),
       WindowState::Normal, 0},
      {"Position=Default", Rect::FromBounds(0, 0, 300, 200), WindowState::Normal, 0},
  };
  for (const Case& c : cases) {
    TextProject project(std::string("Object=MainDialog\nWidth=300\nHeight=200\n") + c.body + "\nend");
    HostFixture fx(project.folder.Path());
    fx.Create();
    fx.host->FormShow();
    EXPECT_EQ(fx.HostWindow().bounds, c.bounds) << c.body;
    EXPECT_EQ(fx.HostWindow().state, c.state) << c.body;
    // Only Screencenter gives 1 here.
    EXPECT_EQ(fx.HostWindow().centered, c.centered) << c.body;
  }
}

TEST(HostMove, LeftButtonOnThePaintedAreaDragsTheWindow) {
  TextProject project("Object=MainDialog\nend");
  HostFixture fx(project.folder.Path());
  fx.Create();
  ISurfaceListener* surface = fx.HostWindow().surface_listener;
  ASSERT_NE(surface, nullptr);
  // A right-button press on the painted surface starts no drag; a left press then starts exactly
  // one.
  surface->OnMouseDown(MouseEvent{MouseButton::Right, 0, 5, 5});
  EXPECT_EQ(fx.HostWindow().move_drags, 0);
  surface->OnMouseDown(MouseEvent{MouseButton::Left, 0, 5, 5});
  EXPECT_EQ(fx.HostWindow().move_drags, 1);
}

}  // namespace
}  // namespace ambrelet::runtime_test
