// The browser adapter on the real engine: navigation, cancelling, titles,
// status texts, history states, new windows, and the requests a page makes
// of its window.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "e2e/WebTestSupport.h"
#include "platform/gtk/GtkBrowser.h"

namespace ambrelet {
namespace {

using e2e::Evaluate;
using e2e::PageFolder;
using e2e::PumpUntil;
using gtk::GtkBrowser;

class GtkEnvironment : public testing::Environment {
 public:
  void SetUp() override { gtk_init(nullptr, nullptr); }
};
testing::Environment* const kGtk = testing::AddGlobalTestEnvironment(new GtkEnvironment);

// Records what the browser reports and answers as the test says.
struct Recorder : IBrowserEvents {
  std::vector<std::string> before, before_frames, titles, statuses, navigated, documents;
  // The view's own navigations: reported as such at once, or later.
  std::vector<std::string> own;
  std::vector<std::pair<HistoryCommand, bool>> states;
  std::vector<std::string> window_requests;
  std::vector<bool> toolbars;
  int closings = 0;
  std::string cancel_containing;
  // New windows: what to hand back.
  bool cancel_new = false;
  IBrowser* new_target = nullptr;
  // Runs before the target is handed back (a new host opens its own start
  // page in it first).
  std::function<void()> before_handing_back;
  std::vector<std::string> new_windows;

  void OnBeforeNavigate(IBrowser&, const std::string& url, const std::string& frame, bool& cancel) override {
    before.push_back(url);
    before_frames.push_back(frame);
    if (frame.empty()) own.push_back(url);
    if (!cancel_containing.empty() && url.find(cancel_containing) != std::string::npos) cancel = true;
  }
  void OnOwnNavigation(IBrowser&, const std::string& url, bool&) override { own.push_back(url); }
  void OnNewWindow(IBrowser&, const std::string& url, IBrowser*& target, bool& cancel) override {
    new_windows.push_back(url);
    if (before_handing_back) before_handing_back();
    cancel = cancel_new;
    target = new_target;
  }
  void OnTitleChange(IBrowser&, const std::string& title) override { titles.push_back(title); }
  void OnStatusTextChange(IBrowser&, const std::string& text) override { statuses.push_back(text); }
  void OnCommandStateChange(IBrowser&, HistoryCommand command, bool enabled) override {
    states.emplace_back(command, enabled);
  }
  void OnNavigateComplete(IBrowser&, const std::string& url) override { navigated.push_back(url); }
  void OnDocumentComplete(IBrowser&, const std::string& url) override { documents.push_back(url); }
  void OnToolBar(IBrowser&, bool visible) override { toolbars.push_back(visible); }
  void OnWindowSetLeft(IBrowser&, int v) override { window_requests.push_back("left=" + std::to_string(v)); }
  void OnWindowSetTop(IBrowser&, int v) override { window_requests.push_back("top=" + std::to_string(v)); }
  void OnWindowSetWidth(IBrowser&, int v) override { window_requests.push_back("width=" + std::to_string(v)); }
  void OnWindowSetHeight(IBrowser&, int v) override { window_requests.push_back("height=" + std::to_string(v)); }
  void OnWindowClosing(IBrowser&, bool& cancel) override {
    ++closings;
    cancel = true;
  }
};

bool Has(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

class BrowserTest : public testing::Test {
 protected:
  void SetUp() override {
    host_ = std::make_unique<e2e::TestHostWindow>(640, 480);
    gtk::BrowserServices services;
    services.home_page = [this] { return home_; };
    services.open_external = [this](const std::string& url) { external_.push_back(url); };
    browser_ = std::make_unique<GtkBrowser>(services);
    browser_->SetBounds(Rect::FromBounds(0, 0, 600, 400));
    browser_->SetParent(host_.get());
    browser_->SetEventHandler(&events_);
    pages_.Write("a.html", "<html><head><title>Page A</title></head><body>"
                           "<a id=next href='b.html'>next</a> <a id=blocked href='blocked.html'>blocked</a>"
                           " <a id=blank href='b.html' target=_blank>blank</a>"
                           " <p style='height:3000px'>tall</p></body></html>");
    pages_.Write("b.html", "<html><head><title>Page B</title></head><body>b</body></html>");
    pages_.Write("blocked.html", "<html><head><title>Blocked</title></head><body>no</body></html>");
    pages_.Write("untitled.html", "<html><body>no title here</body></html>");
  }
  // Navigates and waits until the document has completed.
  void Open(const std::string& name) {
    size_t done = events_.documents.size();
    browser_->Navigate(pages_.Path() + "/" + name);
    ASSERT_TRUE(PumpUntil([&] { return events_.documents.size() > done; })) << name;
  }
  std::string Js(const std::string& script) { return Evaluate(browser_->View(), script); }

  PageFolder pages_;
  std::unique_ptr<e2e::TestHostWindow> host_;
  std::unique_ptr<GtkBrowser> browser_;
  Recorder events_;
  std::string home_;
  std::vector<std::string> external_;
};

TEST_F(BrowserTest, OpensLocalPagesAndReportsTitleAndCompletion) {
  Open("a.html");
  EXPECT_EQ(browser_->LocationURL(), pages_.Uri("a.html"));
  EXPECT_TRUE(Has(events_.before, pages_.Uri("a.html")));
  EXPECT_EQ(events_.before_frames.front(), "");
  // The title may come a moment after the document.
  EXPECT_TRUE(PumpUntil([&] { return Has(events_.titles, "Page A"); }));
  EXPECT_EQ(events_.navigated.back(), pages_.Uri("a.html"));
  EXPECT_EQ(events_.documents.back(), pages_.Uri("a.html"));
  // A page without a title is reported by its address.
  Open("untitled.html");
  ASSERT_TRUE(PumpUntil([&] { return events_.titles.back() == pages_.Uri("untitled.html"); }));
  Open("b.html");
  ASSERT_TRUE(PumpUntil([&] { return events_.titles.back() == "Page B"; }));
  e2e::Pump(300);
  // A titled page is never reported by its address.
  EXPECT_FALSE(Has(events_.titles, pages_.Uri("b.html")));
  EXPECT_FALSE(Has(events_.titles, pages_.Uri("a.html")));
}

TEST_F(BrowserTest, APageWithoutATitleIsKnownByItsAddressOnceItHasLoaded) {
  // Whatever the document, and with scripts on or off; a title that the
  // page's own load handler gives comes instead of the address.
  pages_.Write("notes.txt", "plain text, no title");
  pages_.Write("late.html", "<html><body><script>addEventListener('load', function () {"
                            " document.title = 'Given late'; })</script>late</body></html>");
  struct Case {
    const char* page;
    bool scripts;
    const char* title;  // nullptr: the page's address
  };
  // Not a titled page with scripts off: no script answers there, and its
  // title can come after the load, so its address may be reported first.
  const Case cases[] = {{"untitled.html", true, nullptr}, {"notes.txt", true, nullptr},
                        {"late.html", true, "Given late"},  {"a.html", true, "Page A"},
                        {"untitled.html", false, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.page) + (c.scripts ? ", scripts on" : ", scripts off"));
    webkit_settings_set_enable_javascript(webkit_web_view_get_settings(browser_->View()), c.scripts);
    events_.titles.clear();
    Open(c.page);
    const std::string want = c.title ? c.title : pages_.Uri(c.page);
    ASSERT_TRUE(PumpUntil([&] { return !events_.titles.empty() && events_.titles.back() == want; }));
    e2e::Pump(300);
    if (c.title) {
      EXPECT_FALSE(Has(events_.titles, pages_.Uri(c.page)));
    }
    EXPECT_EQ(events_.titles.back(), want);
  }
}

TEST_F(BrowserTest, CancelledNavigationKeepsThePage) {
  events_.cancel_containing = "blocked";
  Open("a.html");
  Js("document.getElementById('blocked').click()");
  ASSERT_TRUE(PumpUntil([&] { return Has(events_.before, pages_.Uri("blocked.html")); }));
  e2e::Pump(500);
  EXPECT_EQ(browser_->LocationURL(), pages_.Uri("a.html"));
  EXPECT_EQ(Js("document.title"), "Page A");
  // A link that is let through is followed.
  Js("document.getElementById('next').click()");
  ASSERT_TRUE(PumpUntil([&] { return Js("document.title") == "Page B"; }));
}

TEST_F(BrowserTest, OnlyTheMainFramesNavigationsAreTheViewsOwn) {
  pages_.Write("framed.html", "<html><head><title>Framed</title></head><body>"
                              "<a id=next href='b.html'>next</a><iframe name=inner src='untitled.html'></iframe></body></html>");
  Open("framed.html");
  ASSERT_TRUE(PumpUntil([&] { return Has(events_.before, pages_.Uri("untitled.html")); }));
  // A frame that appears after the page has loaded is no more the view's
  // own than the frames loading with the page.
  Js("var f = document.createElement('iframe'); f.src = 'blocked.html'; document.body.appendChild(f); 1");
  ASSERT_TRUE(PumpUntil([&] { return Has(events_.before, pages_.Uri("blocked.html")); }));
  e2e::Pump(300);
  EXPECT_EQ(events_.own, std::vector<std::string>{pages_.Uri("framed.html")});
  // Neither frame becomes the view's address or title.
  EXPECT_EQ(browser_->LocationURL(), pages_.Uri("framed.html"));
  EXPECT_FALSE(Has(events_.titles, "Blocked"));
  // A link the page follows is the view's own, told as soon as the engine
  // knows.
  Js("document.getElementById('next').click()");
  ASSERT_TRUE(PumpUntil([&] { return Has(events_.own, pages_.Uri("b.html")); }));
  EXPECT_EQ(events_.own.size(), 2u);
  ASSERT_TRUE(PumpUntil([&] { return Js("document.title") == "Page B"; }));
}

TEST_F(BrowserTest, CancellingTheViewsOwnNavigationWhenItIsKnownKeepsThePage) {
  struct Keeper : Recorder {
    void OnOwnNavigation(IBrowser& b, const std::string& url, bool& cancel) override {
      Recorder::OnOwnNavigation(b, url, cancel);
      cancel = true;
    }
  } keeper;
  Open("a.html");
  browser_->SetEventHandler(&keeper);
  Js("document.getElementById('next').click()");
  ASSERT_TRUE(PumpUntil([&] { return Has(keeper.own, pages_.Uri("b.html")); }));
  e2e::Pump(500);
  EXPECT_EQ(browser_->LocationURL(), pages_.Uri("a.html"));
  EXPECT_EQ(Js("document.title"), "Page A");
  browser_->SetEventHandler(&events_);
}

TEST_F(BrowserTest, BackslashesAndCaseOfLocalPathsAreForgiven) {
  pages_.Write("Help/Index.htm", "<html><head><title>Help</title></head></html>");
  struct Case {
    std::string text, expected;
  } cases[] = {
      {pages_.Path() + "\\help\\index.htm", pages_.Uri("Help/Index.htm")},
      {pages_.Path() + "/HELP/INDEX.HTM", pages_.Uri("Help/Index.htm")},
      {"  www.example.org/x ", "http://www.example.org/x"},
      {"https://example.org/", "https://example.org/"},
      {"about:blank", "about:blank"},
      {"", "about:blank"},
  };
  for (const auto& c : cases) EXPECT_EQ(GtkBrowser::AddressFor(c.text), c.expected) << c.text;
  size_t done = events_.documents.size();
  browser_->Navigate(pages_.Path() + "\\HELP\\index.htm");
  ASSERT_TRUE(PumpUntil([&] { return events_.documents.size() > done; }));
  EXPECT_EQ(Js("document.title"), "Help");
}

TEST_F(BrowserTest, StatusTextComesFromWindowStatus) {
  Open("a.html");
  Js("window.status = 'Hello there'; window.status");
  ASSERT_TRUE(PumpUntil([&] { return Has(events_.statuses, "Hello there"); }));
  // The page still reads back what it set.
  EXPECT_EQ(Js("window.status"), "Hello there");
}

TEST_F(BrowserTest, StatusTextFollowsTheHoveredLink) {
  Open("a.html");
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(browser_->View())); }));
  int ox = 0, oy = 0;
  gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(browser_->View())), &ox, &oy);
  GtkAllocation allocation;
  gtk_widget_get_allocation(GTK_WIDGET(browser_->View()), &allocation);
  ox += allocation.x;
  oy += allocation.y;
  int x = std::stoi(Js("Math.round(document.getElementById('next').getBoundingClientRect().left + 3)"));
  int y = std::stoi(Js("Math.round(document.getElementById('next').getBoundingClientRect().top + 3)"));
  std::string move = "xdotool mousemove " + std::to_string(ox + x) + " " + std::to_string(oy + y);
  ASSERT_EQ(std::system(move.c_str()), 0);
  ASSERT_TRUE(PumpUntil([&] { return Has(events_.statuses, pages_.Uri("b.html")); }));
  // Leaving the link clears the text.
  move = "xdotool mousemove " + std::to_string(ox + 300) + " " + std::to_string(oy + 300);
  ASSERT_EQ(std::system(move.c_str()), 0);
  ASSERT_TRUE(PumpUntil([&] { return events_.statuses.back().empty(); }));
}

TEST_F(BrowserTest, HistoryStatesAreReportedOnlyWhenTheyChange) {
  Open("a.html");
  EXPECT_TRUE(events_.states.empty());
  Open("b.html");
  ASSERT_TRUE(PumpUntil([&] { return !events_.states.empty(); }));
  EXPECT_EQ(events_.states, (std::vector<std::pair<HistoryCommand, bool>>{{HistoryCommand::Back, true}}));
  Open("untitled.html");  // back stays possible: nothing new to report
  EXPECT_EQ(events_.states.size(), 1u);
  browser_->GoBack();
  ASSERT_TRUE(PumpUntil([&] { return events_.states.size() >= 2; }));
  EXPECT_EQ(events_.states[1], std::make_pair(HistoryCommand::Forward, true));
  ASSERT_TRUE(PumpUntil([&] { return Js("document.title") == "Page B"; }));
  browser_->GoBack();
  ASSERT_TRUE(PumpUntil([&] { return events_.states.size() >= 3; }));
  EXPECT_EQ(events_.states[2], std::make_pair(HistoryCommand::Back, false));
}

TEST_F(BrowserTest, NewWindowDecisions) {
  pages_.Write("links.html", "<html><head><title>Links</title></head><body>"
                             "<a id=web href='http://example.invalid/page' target=_blank>web</a>"
                             "<a id=share href='smb://server/share' target=_blank>share</a></body></html>");
  Open("links.html");
  // Nobody takes it: only a web address goes to the system browser; a
  // file, a share or another scheme is refused.
  Js("document.getElementById('share').click()");
  ASSERT_TRUE(PumpUntil([&] { return events_.new_windows.size() == 1; }));
  Js("window.open('b.html')");
  ASSERT_TRUE(PumpUntil([&] { return events_.new_windows.size() == 2; }));
  Js("document.getElementById('web').click()");
  ASSERT_TRUE(PumpUntil([&] { return !external_.empty(); }));
  e2e::Pump(300);
  EXPECT_EQ(external_, std::vector<std::string>{"http://example.invalid/page"});
  EXPECT_EQ(events_.new_windows[0], "smb://server/share");
  EXPECT_EQ(events_.new_windows[1], pages_.Uri("b.html"));
  Open("a.html");

  // Cancelled: nothing opens anywhere.
  events_.cancel_new = true;
  Js("window.open('b.html')");
  ASSERT_TRUE(PumpUntil([&] { return events_.new_windows.size() == 4; }));
  e2e::Pump(300);
  EXPECT_EQ(external_.size(), 1u);
  EXPECT_EQ(Js("document.title"), "Page A");

  // The same browser: the page opens in place.
  events_.cancel_new = false;
  events_.new_target = browser_.get();
  Js("document.getElementById('blank').click()");
  ASSERT_TRUE(PumpUntil([&] { return Js("document.title") == "Page B"; }));
}

TEST_F(BrowserTest, NewWindowInAnotherBrowserGetsTheOpenersFeatures) {
  GtkBrowser other;
  Recorder other_events;
  other.SetBounds(Rect::FromBounds(0, 0, 300, 200));
  other.SetParent(host_.get());
  other.SetEventHandler(&other_events);
  Open("a.html");
  events_.new_target = &other;
  // As a further host does: its start page is on its way when the new
  // window's page replaces it.
  events_.before_handing_back = [&] { other.Navigate(pages_.Path() + "/untitled.html"); };
  Js("window.open('b.html', 'popup', 'width=320,height=240,left=5,top=6')");
  ASSERT_TRUE(PumpUntil([&] { return Evaluate(other.View(), "document.title") == "Page B"; }));
  // The window's wishes come with the engine's "ready to show", which may
  // follow the page's script being reachable.
  ASSERT_TRUE(PumpUntil([&] { return !other_events.toolbars.empty(); }));
  EXPECT_EQ(other_events.toolbars, std::vector<bool>{false});
  EXPECT_TRUE(Has(other_events.window_requests, "width=320"));
  EXPECT_TRUE(Has(other_events.window_requests, "height=240"));
  EXPECT_TRUE(Has(other_events.window_requests, "left=5"));
  // The new page knows its opener, so it came from the same engine page group.
  EXPECT_EQ(Evaluate(other.View(), "window.opener !== null"), "true");
  // A link with target _blank wants tool bars.
  Js("document.getElementById('blank').click()");
  ASSERT_TRUE(PumpUntil([&] { return other_events.toolbars.size() == 2; }));
  EXPECT_TRUE(other_events.toolbars.back());
}

// The web processes this program started (all views share one).
std::vector<pid_t> WebProcesses() {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...
    const auto close = line.rfind(')');
    const auto open = line.find('(');
    if (open == std::string::npos || close == std::string::npos) continue;
    const std::string comm = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == getpid() && comm.rfind("WebKitWebProces", 0) == 0) found.push_back(std::stoi(name));
  }
  return found;
}

bool KillWebProcesses() {
  const std::vector<pid_t> pids = WebProcesses();
  for (pid_t pid : pids) kill(pid, SIGKILL);
  return !pids.empty();
}

TEST_F(BrowserTest, AWebProcessThatDiesIsReloadedOnceThenAnErrorPageOffersARetry) {
  Open("a.html");
  ASSERT_TRUE(KillWebProcesses());
  // Loaded again in a new process.
  ASSERT_TRUE(PumpUntil([&] { return Js("document.title") == "Page A"; }, 30000));
  ASSERT_TRUE(KillWebProcesses());
  // Dead again: a page says so, with a link to try again.
  ASSERT_TRUE(PumpUntil([&] { return Js("document.getElementById('retry') !== null") == "true"; }, 30000));
  EXPECT_EQ(Js("document.title"), "Page stopped");
  EXPECT_EQ(Js("document.getElementById('retry').href"), pages_.Uri("a.html"));
  Js("document.getElementById('retry').click()");
  ASSERT_TRUE(PumpUntil([&] { return Js("document.title") == "Page A"; }, 30000));
}

TEST_F(BrowserTest, PageRequestsForItsWindowReachTheHost) {
  Open("a.html");
  Js("window.resizeTo(300, 200)");
  ASSERT_TRUE(PumpUntil([&] { return events_.window_requests.size() >= 2; }));
  EXPECT_EQ(events_.window_requests, (std::vector<std::string>{"width=300", "height=200"}));
  Js("window.moveTo(10, 20)");
  ASSERT_TRUE(PumpUntil([&] { return events_.window_requests.size() >= 4; }));
  EXPECT_EQ(events_.window_requests[2], "left=10");
  EXPECT_EQ(events_.window_requests[3], "top=20");
  // window.close() of a page the user opened (not a script) still asks.
  Js("window.close()");
  ASSERT_TRUE(PumpUntil([&] { return events_.closings == 1; }));
}

TEST_F(BrowserTest, ScriptAddressesRunInTheCurrentPage) {
  Open("a.html");
  browser_->Navigate("javascript:document.title='From script'");
  ASSERT_TRUE(PumpUntil([&] { return Has(events_.titles, "From script"); }));
  EXPECT_EQ(browser_->LocationURL(), pages_.Uri("a.html"));
}

TEST_F(BrowserTest, ZoomLevelsScaleThePage) {
  Open("a.html");
  int normal = std::stoi(Js("window.innerWidth"));
  browser_->SetZoom(1000);  // beyond the range: the highest level
  ASSERT_TRUE(PumpUntil([&] { return std::stoi(Js("window.innerWidth")) < normal; }));
  EXPECT_NEAR(std::stoi(Js("window.innerWidth")), normal / 1.5, 2);
  browser_->SetZoom(2);
  ASSERT_TRUE(PumpUntil([&] { return std::stoi(Js("window.innerWidth")) == normal; }));
}

TEST_F(BrowserTest, HomePageComesFromTheSettings) {
  home_ = pages_.Path() + "/b.html";
  size_t done = events_.documents.size();
  browser_->GoHome();
  ASSERT_TRUE(PumpUntil([&] { return events_.documents.size() > done; }));
  EXPECT_EQ(browser_->LocationURL(), pages_.Uri("b.html"));
  home_.clear();
  browser_->GoHome();
  ASSERT_TRUE(PumpUntil([&] { return browser_->LocationURL() == "about:blank"; }));
}

TEST_F(BrowserTest, UserAgentAppliesToTheNextDocument) {
  browser_->SetUserAgent("AmbreletTest/1.0");
  Open("a.html");
  EXPECT_EQ(Js("navigator.userAgent"), "AmbreletTest/1.0");
}

TEST_F(BrowserTest, PrintingWithoutPromptWritesTheDocument) {
  Open("a.html");
  std::string pdf = pages_.Path() + "/printed.pdf";
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, ("file://" + pdf).c_str());
  browser_->SetPrintSettings(settings);
  g_object_unref(settings);
  browser_->ExecDocumentCommand(DocumentCommand::Print, false);
  auto head = [&] {
    std::ifstream in(pdf, std::ios::binary);
    std::string start(4, '\0');
    in.read(start.data(), 4);
    return start;
  };
  ASSERT_TRUE(PumpUntil([&] { return head() == "%PDF"; }, 30000));
}

TEST_F(BrowserTest, CopyAndSelectAllReachThePage) {
  Open("a.html");
  browser_->ExecDocumentCommand(DocumentCommand::SelectAll, false);
  ASSERT_TRUE(PumpUntil([&] { return Js("window.getSelection().toString().indexOf('next') >= 0") == "true"; }));
  browser_->ExecDocumentCommand(DocumentCommand::Copy, false);
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  std::string copied;
  ASSERT_TRUE(PumpUntil([&] {
    gchar* text = gtk_clipboard_wait_for_text(clipboard);
    copied = text ? text : "";
    g_free(text);
    return copied.find("blocked") != std::string::npos;
  }));
}

// Answers every call and records who the endpoint said was calling.
struct Bridge : IExternalHandler {
  std::vector<std::string> commands;
  std::vector<ExternalCaller> callers;
  ExternalResult QX2Command(const ExternalCaller& caller, const std::string& text) override {
    callers.push_back(caller);
    if (!caller.top_frame) return {ExternalResult::Status::Refused, {}};
    commands.push_back(text);
    return {ExternalResult::Status::Done, {}};
  }
  ExternalResult QX2GetValue(const ExternalCaller& caller, const std::string& text) override {
    callers.push_back(caller);
    if (!caller.top_frame) return {ExternalResult::Status::Refused, {}};
    if (text == "fail") return {ExternalResult::Status::Failed, "it failed"};
    return {ExternalResult::Status::Done, "value of " + text};
  }
};

TEST_F(BrowserTest, PageScriptsReachTheExternalObject) {
  Bridge bridge;
  browser_->SetExternalHandler(&bridge);
  pages_.Write("framed.html",
               "<html><body><iframe id=f src='b.html'></iframe>"
               "<img src='ambrelet-bridge://command/-/?img'></body></html>");
  Open("framed.html");
  EXPECT_EQ(Js("window.external.QX2GetValue('x y&z \u00fc')"), "value of x y&z \u00fc");
  Js("window.external.QX2Command('Main Web, Back')");
  ASSERT_EQ(bridge.commands, std::vector<std::string>{"Main Web, Back"});
  // The committed address, one page number for the page, the top frame.
  ASSERT_FALSE(bridge.callers.empty());
  const ExternalCaller top = bridge.callers.back();
  EXPECT_EQ(top.page_url, pages_.Uri("framed.html"));
  EXPECT_TRUE(top.top_frame);
  EXPECT_EQ(Js("try { window.external.QX2GetValue('fail'); 'no error' } catch (e) { e.message }"), "it failed");

  // Markup reached the endpoint without the secret; a same-origin frame
  // calling through the top page's object, or asking on its own, is not
  // the top frame.
  bridge.callers.clear();
  ASSERT_TRUE(PumpUntil([&] { return Js("document.getElementById('f').contentDocument.readyState") == "complete"; }));
  const std::string frame_call =
      "var w = document.getElementById('f').contentWindow; var r = w.eval(\"var q = new XMLHttpRequest();"
      "q.open('GET', 'ambrelet-bridge://value/-/?frame', false); try { q.send(); q.status } catch (e) { 'error' }\");"
      "String(r)";
  EXPECT_NE(Js(frame_call), "200");
  ASSERT_FALSE(bridge.callers.empty());
  EXPECT_FALSE(bridge.callers.back().top_frame);
  // A second hello in the same page gets no secret.
  EXPECT_NE(Js("var q = new XMLHttpRequest(); q.open('GET', 'ambrelet-bridge://hello/', false);"
               "try { q.send(); String(q.status) + q.responseText } catch (e) { 'error' }"),
            "200");

  // A new page gets a new page number.
  const unsigned long long first_page = top.page_serial;
  Open("a.html");
  Js("window.external.QX2GetValue('again')");
  EXPECT_NE(bridge.callers.back().page_serial, first_page);
  EXPECT_TRUE(bridge.callers.back().top_frame);

  // Back to a page shown before (the engine may restore it from its
  // back-forward cache): it is the committed page again and may call.
  Open("b.html");
  const size_t documents = events_.documents.size();
  browser_->GoBack();
  ASSERT_TRUE(PumpUntil([&] { return browser_->LocationURL() == pages_.Uri("a.html"); }));
  ASSERT_TRUE(PumpUntil([&] { return events_.navigated.back() == pages_.Uri("a.html"); }));
  EXPECT_EQ(Js("window.external.QX2GetValue('back')"), "value of back") << documents;
  EXPECT_EQ(bridge.callers.back().page_url, pages_.Uri("a.html"));
  EXPECT_TRUE(bridge.callers.back().top_frame);

  // Without a handler the page gets the refusal as a script error.
  browser_->SetExternalHandler(nullptr);
  EXPECT_EQ(Js("try { window.external.QX2GetValue('x'); 'no error' } catch (e) { e.message }"),
            "window.external is not available for this page");
}

}  // namespace
}  // namespace ambrelet
