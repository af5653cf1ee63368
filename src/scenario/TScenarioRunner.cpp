/*
 * Plays one scenario test against a real host built on a headless platform. TestRun builds a
 * TQXBuilder with the test's program, arguments and screen size and joins it to a TWebToQX bridge.
 * It then plays the steps in order: an event drives a fake browser, edit field, button or window
 * and lets the platform settle, while an expectation compares what the host or the fake desktop
 * holds and throws StepFailed when they differ. Trace lines captured during the run are filed
 * under each event and handed to the failure. Counters of launches, opened documents and message
 * boxes already matched make later expectations look only at what came after.
 */
#include "scenario/TScenarioRunner.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <utility>

#include "base/Text.h"
#include "base/Trace.h"
#include "behaviour/TBAction.h"
#include "bridge/TWebToQX.h"
#include "platform/headless/HeadlessPlatform.h"
#include "runtime/TBButton.h"
#include "runtime/TBEdit.h"
#include "runtime/TBLabel.h"
#include "runtime/TQXBuilder.h"

namespace ambrelet {

namespace {

using fake::FakeBrowser;
using fake::FakeEdit;
using fake::FakeImageControl;
using fake::FakeWindow;

// The trace is on while a test runs, and its lines are kept here instead
// of going to stderr.
class TraceCapture {
 public:
  // Remembers whether tracing was on, so the destructor can restore it; each traced line is
  // appended to lines, which TestRun drains in Keep.
  TraceCapture() : was_on_(trace::Tracing()) {
    trace::Enable(true);
    trace::SetSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~TraceCapture() {
    // The sink is cleared before tracing is restored, so no line is written through this object
    // while it is being destroyed.
    trace::SetSink(nullptr);
    trace::Enable(was_on_);
  }
  std::vector<std::string> lines;

 private:
  bool was_on_;
};

// A step that cannot be carried out or does not hold.
struct StepFailed {
  std::string message;
  // True only when thrown through Differ, which also fills expected and actual; Fail leaves all
  // three empty.
  bool compared = false;
  std::string expected, actual;
};

[[noreturn]] void Fail(std::string message) { throw StepFailed{std::move(message), false, {}, {}}; }
[[noreturn]] void Differ(std::string message, std::string expected, std::string actual) {
  throw StepFailed{std::move(message), true, std::move(expected), std::move(actual)};
}

// Shown on the screen: itself and everything it sits in, up to its window.
bool OnScreen(const IWidget& widget) {
  // Walks up the parents: any hidden level makes the result false; the first widget that is not an
  // IControl is treated as the window and ends the walk as shown; a control with no parent is not
  // on the screen.
  const IWidget* w = &widget;
  while (w != nullptr) {
    if (!w->IsVisible()) return false;
    const auto* control = dynamic_cast<const IControl*>(w);
    if (control == nullptr) return true;  // a window
    w = control->Parent();
    if (w == nullptr) return false;  // placed on no window
  }
  return false;
}

std::string FileName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Listed(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

// An address written on a page: relative ones are taken from the folder of
// the page now shown, as a link's address is.
std::string LinkAddress(const std::string& page, const std::string& href) {
  // An href containing a colon is returned unchanged, as is any href when there is no current
  // page.
  if (href.empty() || href.find(':') != std::string::npos || page.empty()) return href;
  if (href[0] == '/') {
    const auto scheme = page.find("://");
    if (scheme == std::string::npos) return href;
    if (page.compare(0, scheme, "file") == 0) return "file://" + href;
    const auto path = page.find('/', scheme + 3);
    return (path == std::string::npos ? page : page.substr(0, path)) + href;
  }
  std::string folder = page.substr(0, page.find_first_of("?#"));
  folder = folder.substr(0, folder.find_last_of('/') + 1);
  return folder + href;
}

class TestRun {
 public:
  // Keeps references to the test and the callback, so both must outlive the run; it owns the
  // platform, host and bridge for this one run.
  TestRun(const std::string& base_folder, const TScenarioTest& test,
          const std::function<void(TQXBuilder&)>& on_host_ready)
      : base_(base_folder), test_(test), on_host_ready_(on_host_ready) {}

  TTestResult Run() {
    TTestResult result{test_.name, test_.line, std::nullopt, 0, 0};
    const auto started = std::chrono::steady_clock::now();
    const int at = test_.line;
    // Steps stop at the first failure; steps_run counts only the steps that finished, and Stop
    // runs whether or not a step failed.
    try {
      Start();
      for (const TScenarioStep& step : test_.steps) {
        step_ = &step;
        Play(step);
        ++result.steps_run;
      }
    } catch (const StepFailed& failed) {
      result.failure = Failure(failed, at);
    } catch (const std::exception& error) {
      // Any other exception from the runtime becomes a failure of the step playing at the time, or
      // of the Test= line during Start.
      result.failure = Failure(StepFailed{std::string("the runtime raised an error: ") + error.what(), false, {}, {}}, at);
    }
    Stop();
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
  }

 private:
  // Builds and shows the host as Builder's entry routine does.
  void Start() {
    // The screen size is set before the host is built, so the host sees the test's screen from the
    // start.
    platform_.screen.size = {test_.screen_width, test_.screen_height};
    HostOptions options;
    // The constructor's folder ends with a slash, so "proj/" plus "Builder" gives "proj/Builder".
    options.program_path = base_ + test_.program;
    options.args = test_.arguments;
    options.base_folder = base_;
    options.first_host = true;
    try {
      host_ = std::make_unique<TQXBuilder>(platform_, options);
    } catch (const std::exception& error) {
      Fail(std::string("the project does not load: ") + error.what());
    }
    bridge_ = std::make_unique<TWebToQX>(*host_, [this](const std::string& line) {
      // The bridge's log lines go into the same captured trace with a "bridge:" prefix.
      trace_.lines.push_back("bridge: " + line);
    });
    host_->SetExternalHandler(bridge_.get());
    // The callback sees the host after the bridge is attached and before the window is shown.
    if (on_host_ready_) on_host_ready_(*host_);
    host_->Window().SetVisible(true);
    // Settle runs whatever showing the window set off; that trace stays under "(start)" until an
    // expectation passes.
    platform_.Settle();
    Keep("(start)");
  }

  void Stop() {
    host_.reset();
    bridge_.reset();
  }

  // Moves the trace lines gathered so far into the step's trace.
  void Keep(const std::string& header) {
    // An empty header adds only the lines; each event adds its line as a header, so a failure's
    // trace reads as headers with indented lines under them.
    if (!header.empty()) pending_.push_back(header);
    for (auto& line : trace_.lines) pending_.push_back("  " + line);
    trace_.lines.clear();
  }

  TStepFailure Failure(const StepFailed& failed, int test_line) {
    Keep("");
    TStepFailure f;
    // With no step played yet, the failure points at the Test= line.
    f.line = step_ != nullptr ? step_->line : test_line;
    f.step = step_ != nullptr ? step_->text : "Test=" + test_.name;
    f.message = failed.message;
    f.compared = failed.compared;
    f.expected = failed.expected;
    f.actual = failed.actual;
    f.trace = std::move(pending_);
    return f;
  }

  std::string Expand(const std::string& text) {
    // Variables are expanded by the runtime's own TBAction, so a line may use values the project
    // holds; an error while expanding becomes a step failure.
    TBAction action(*host_);
    try {
      return action.ExpandVariables(text);
    } catch (const std::exception& error) {
      Fail("cannot expand " + Quoted(text) + ": " + error.what());
    }
  }

  TBWex& Object(const std::string& name) {
    TBWex* object = host_->FindObject(name);
    if (object == nullptr) Fail("the project has no object named " + Quoted(name));
    return *object;
  }

  FakeBrowser& View(const std::string& name) {
    IBrowser* browser = Object(name).OfferedBrowser();
    if (browser == nullptr) Fail(Quoted(name) + " is not a web view");
    // The static_cast requires the headless platform's browsers to be FakeBrowser objects.
    return static_cast<FakeBrowser&>(*browser);
  }

  IWidget& Widget(const std::string& name) {
    IWidget* widget = Object(name).OfferedControl();
    if (widget == nullptr) Fail(Quoted(name) + " has nothing on the screen");
    return *widget;
  }

  // What a user can reach: shown and enabled.
  void Reachable(const std::string& name, const IControl& control, const char* doing) {
    if (!OnScreen(control)) Fail(std::string("cannot ") + doing + " " + Quoted(name) + ": it is not shown");
    if (!control.IsEnabled()) Fail(std::string("cannot ") + doing + " " + Quoted(name) + ": it is disabled");
  }

  FakeEdit& Edit(const std::string& name, const char* doing) {
    auto* edit = dynamic_cast<TBEdit*>(&Object(name));
    if (edit == nullptr || edit->Control() == nullptr) Fail(Quoted(name) + " is not an edit field");
    auto& control = static_cast<FakeEdit&>(*edit->Control());
    Reachable(name, control, doing);
    return control;
  }

  FakeWindow& HostWindow() { return static_cast<FakeWindow&>(host_->Window()); }

  void Play(const TScenarioStep& step) {
    if (!step.IsExpectation()) {
      Event(step);
      // What the engine reports later has happened before the next line.
      platform_.Settle();
      // The trace produced while the event ran is filed under its line number and text.
      Keep(std::to_string(step.line) + ": " + step.text);
      return;
    }
    Expectation(step);
    // A passing expectation drops the trace gathered so far, so a failure shows only the events
    // since the last check that held.
    pending_.clear();
    trace_.lines.clear();
  }

  void Event(const TScenarioStep& s) {
    const auto& a = s.args;
    // Once the platform has been asked to quit, every further event fails.
    if (platform_.quit_calls > 0) Fail("the application has ended: its window was closed");
    switch (s.kind) {
      case StepKind::Navigate: {
        FakeBrowser& view = View(a[0]);
        // The address is expanded, then resolved against the view's current page; the returned
        // flag feeds Expect Cancelled and Expect Allowed.
        last_cancel_ = view.FollowLink(LinkAddress(view.LocationURL(), Expand(a[1])));
        break;
      }
      case StepKind::Frame: {
        FakeBrowser& view = View(a[0]);
        last_cancel_ = view.FollowLink(LinkAddress(view.LocationURL(), Expand(a[2])), a[1]);
        break;
      }
      case StepKind::Title: View(a[0]).FireTitle(a[1]); break;
      case StepKind::Status: View(a[0]).FireStatus(a[1]); break;
      case StepKind::Click: Click(a[0]); break;
      case StepKind::Type: Edit(a[0], "type into").UserType(a[1]); break;
      case StepKind::Enter: Edit(a[0], "press Enter in").UserEnter(); break;
      case StepKind::Pick: Edit(a[0], "pick from").UserPick(Expand(a[1])); break;
      // The page's call result is kept for Expect Answer and Expect Refused.
      case StepKind::Command: last_answer_ = View(a[0]).ScriptCommand(a[1]); break;
      case StepKind::GetValue: last_answer_ = View(a[0]).ScriptGetValue(a[1]); break;
      // Only fake time moves, by the milliseconds parsed from the line.
      case StepKind::Wait: platform_.AdvanceTime(s.number); break;
      case StepKind::Resize: {
        // The window manager keeps a window at least at its minimum size.
        FakeWindow& window = HostWindow();
        window.UserResize(std::max<int>(static_cast<int>(s.number), window.min_size.width),
                          std::max<int>(static_cast<int>(s.number2), window.min_size.height));
        break;
      }
      case StepKind::Close:
        // The close request goes to the window's listener, if there is one; the application then
        // decides whether to close.
        if (HostWindow().window_listener) HostWindow().window_listener->OnCloseRequest();
        break;
      default: break;
    }
  }

  void Click(const std::string& name) {
    auto* button = dynamic_cast<TBButton*>(&Object(name));
    if (button == nullptr) Fail(Quoted(name) + " is not a button");
    auto& control = static_cast<FakeImageControl&>(button->Control());
    Reachable(name, control, "click");
    ISurfaceListener* listener = control.surface_listener;
    // A button without a surface listener takes the click without effect.
    if (listener == nullptr) return;
    // What the window system reports for a click in the middle.
    const Rect b = control.GetBounds();
    // A 40 by 20 button is pressed at 20, 10; the listener then hears enter, down, click and up in
    // that order.
    const MouseEvent press{MouseButton::Left, 0, b.Width() / 2, b.Height() / 2};
    listener->OnMouseEnter();
    listener->OnMouseDown(press);
    listener->OnClick();
    listener->OnMouseUp(press);
  }

  void Expectation(const TScenarioStep& s) {
    const auto& a = s.args;
    switch (s.kind) {
      case StepKind::ExpectState:
        if (host_->CurrentStateName != a[0]) Differ("another state is applied", a[0], host_->CurrentStateName);
        break;
      case StepKind::ExpectShown:
      case StepKind::ExpectHidden: {
        const bool want = s.kind == StepKind::ExpectShown;
        const bool shown = OnScreen(Widget(a[0]));
        if (shown != want) Differ(Quoted(a[0]) + (shown ? " is shown" : " is not shown"), want ? "shown" : "hidden", shown ? "shown" : "hidden");
        break;
      }
      case StepKind::ExpectEnabled:
      case StepKind::ExpectDisabled: {
        const bool want = s.kind == StepKind::ExpectEnabled;
        auto* control = dynamic_cast<IControl*>(&Widget(a[0]));
        // A widget that is not an IControl is a window, as in OnScreen.
        if (control == nullptr) Fail(Quoted(a[0]) + " is a window, never disabled");
        if (control->IsEnabled() != want)
          Differ(Quoted(a[0]) + (want ? " is disabled" : " is enabled"), want ? "enabled" : "disabled", want ? "disabled" : "enabled");
        break;
      }
      case StepKind::ExpectPlace:
      case StepKind::ExpectSize: {
        const Rect r = Widget(a[0]).GetBounds();
        const bool place = s.kind == StepKind::ExpectPlace;
        // Place compares left and top, Size compares width and height; both are checked against
        // the two numbers parsed from the line.
        const long long x = place ? r.left : r.Width(), y = place ? r.top : r.Height();
        if (x != s.number || y != s.number2)
          Differ(Quoted(a[0]) + (place ? " is elsewhere" : " has another size"),
                 std::to_string(s.number) + ", " + std::to_string(s.number2), std::to_string(x) + ", " + std::to_string(y));
        break;
      }
      case StepKind::ExpectText: {
        TBWex& object = Object(a[0]);
        std::string text;
        if (auto* label = dynamic_cast<TBLabel*>(&object)) text = label->Control().Text();
        else if (auto* edit = dynamic_cast<TBEdit*>(&object); edit != nullptr && edit->Control() != nullptr) text = edit->Control()->Text();
        else Fail(Quoted(a[0]) + " is neither a label nor an edit field");
        // The expected text is expanded, while the shown text is compared exactly as it is.
        const std::string want = Expand(a[1]);
        if (text != want) Differ(Quoted(a[0]) + " shows another text", want, text);
        break;
      }
      case StepKind::ExpectGlobal: {
        const auto value = host_->FindGlobalVar(a[0]);
        const std::string want = Expand(a[1]);
        // Differ throws, so the variable's value is read only when the variable exists.
        if (!value) Differ("no global variable " + Quoted(a[0]), want, "(no such variable)");
        if (*value != want) Differ("the global variable " + Quoted(a[0]) + " holds another value", want, *value);
        break;
      }
      case StepKind::ExpectAddress: {
        const std::string url = View(a[0]).LocationURL();
        // The expected address is expanded but not resolved against the page, so it must be
        // complete.
        const std::string want = Expand(a[1]);
        if (url != want) Differ(Quoted(a[0]) + " shows another address", want, url.empty() ? "(nothing)" : url);
        break;
      }
      case StepKind::ExpectCancelled:
      case StepKind::ExpectAllowed: {
        // This holds the latest Navigate= or Frame= result, so several expectations may check the
        // same navigation.
        if (!last_cancel_) Fail("no Navigate= or Frame= event came before");
        const bool want = s.kind == StepKind::ExpectCancelled;
        if (*last_cancel_ != want)
          Differ(want ? "the navigation went ahead" : "the navigation was cancelled", want ? "cancelled" : "allowed",
                 *last_cancel_ ? "cancelled" : "allowed");
        break;
      }
      case StepKind::ExpectStarted: ExpectStarted(a); break;
      case StepKind::ExpectNothingStarted: {
        std::vector<std::string> left;
        // Only starts after those already matched by Expect Started count here, and this check
        // does not move the counter.
        for (std::size_t i = launches_seen_; i < platform_.shell.launched.size(); ++i)
          left.push_back(Describe(platform_.shell.launched[i]));
        if (!left.empty()) Differ("a program would start", "nothing started", Listed(left));
        break;
      }
      case StepKind::ExpectOpened: {
        const std::string want = Expand(a[0]);
        const auto& opened = platform_.shell.opened;
        for (std::size_t i = opened_seen_; i < opened.size(); ++i) {
          // A match moves opened_seen_ past it, so one opening cannot satisfy two lines, and
          // unmatched earlier openings are skipped for good.
          if (opened[i] == want) {
            opened_seen_ = i + 1;
            return;
          }
        }
        std::vector<std::string> left(opened.begin() + static_cast<long>(opened_seen_), opened.end());
        Differ("nothing was opened in the desktop's application for it", want, left.empty() ? "(nothing opened)" : Listed(left));
      }
      case StepKind::ExpectAnswer:
        if (!last_answer_) Fail("no Command= or GetValue= event came before");
        // An answer must be Done and carry exactly the expected text, which is not expanded.
        if (last_answer_->status != ExternalResult::Status::Done)
          Differ("the page's call was not answered", a[0], Answer());
        if (last_answer_->text != a[0]) Differ("the page got another answer", a[0], last_answer_->text);
        break;
      case StepKind::ExpectRefused:
        if (!last_answer_) Fail("no Command= or GetValue= event came before");
        if (last_answer_->status != ExternalResult::Status::Refused)
          Differ("the page's call was not refused", "refused", Answer());
        break;
      case StepKind::ExpectClosed:
        // Either the application asked the platform to quit, or its window is hidden.
        if (platform_.quit_calls == 0 && HostWindow().IsVisible())
          Differ("the window is still open", "closed", "open");
        break;
      case StepKind::ExpectMessage: {
        const auto& messages = platform_.dialogs.messages;
        for (std::size_t i = messages_seen_; i < messages.size(); ++i) {
          // A message matches when it contains the text anywhere, so an empty text matches the
          // next message in line.
          if (messages[i].find(a[0]) != std::string::npos) {
            messages_seen_ = i + 1;
            return;
          }
        }
        std::vector<std::string> left(messages.begin() + static_cast<long>(messages_seen_), messages.end());
        Differ("no message box says it", a[0], left.empty() ? "(no message)" : Listed(left));
      }
      default: break;
    }
  }

  std::string Answer() const {
    // Describes the actual result for a failure: "answered", "refused" or "failed" with its text.
    switch (last_answer_->status) {
      case ExternalResult::Status::Done: return "answered " + Quoted(last_answer_->text);
      case ExternalResult::Status::Refused: return "refused";
      case ExternalResult::Status::Failed: return "failed: " + last_answer_->text;
    }
    return {};
  }

  static std::string Describe(const fake::FakeShell::Launched& launch) {
    std::string text = launch.program;
    for (const auto& arg : launch.args) text += " " + Quoted(arg);
    return text;
  }

  // Programs are matched by their path, or by their file name when the
  // line names no folder; each start is matched once, in order.
  void ExpectStarted(const std::vector<std::string>& a) {
    const std::string program = Expand(a[0]);
    std::vector<std::string> args;
    for (std::size_t i = 1; i < a.size(); ++i) args.push_back(Expand(a[i]));
    const auto& launched = platform_.shell.launched;
    for (std::size_t i = launches_seen_; i < launched.size(); ++i) {
      const auto& l = launched[i];
      // "notepad" matches a launch of "/usr/bin/notepad" by file name, while a value with a slash
      // must equal the whole path; the arguments must match in number, order and text.
      const bool same_program =
          program.find('/') == std::string::npos ? FileName(l.program) == program : l.program == program;
      if (same_program && l.args == args) {
        launches_seen_ = i + 1;
        return;
      }
    }
    std::vector<std::string> left;
    for (std::size_t i = launches_seen_; i < launched.size(); ++i) left.push_back(Describe(launched[i]));
    Differ("that program would not start", Describe({program, args, {}}), left.empty() ? "(nothing started)" : Listed(left));
  }

  std::string base_;
  const TScenarioTest& test_;
  const std::function<void(TQXBuilder&)>& on_host_ready_;
  TraceCapture trace_;
  headless::HeadlessPlatform platform_;
  // The bridge outlives the host whose views hand it their pages' calls.
  std::unique_ptr<TWebToQX> bridge_;
  std::unique_ptr<TQXBuilder> host_;
  // Points into test_.steps and stays on the last step played, so a failure names it.
  const TScenarioStep* step_ = nullptr;
  std::vector<std::string> pending_;
  std::optional<bool> last_cancel_;
  std::optional<ExternalResult> last_answer_;
  // How many launches, openings and messages earlier expectations have already consumed.
  std::size_t launches_seen_ = 0, opened_seen_ = 0, messages_seen_ = 0;
};

}  // namespace

TScenarioRunner::TScenarioRunner(const std::string& project_folder) : base_folder_(project_folder) {
  // The folder always ends with a slash because Start joins it directly to the program's file
  // name: "proj" becomes "proj/".
  if (!base_folder_.ends_with('/')) base_folder_ += '/';
}

// Each test gets a fresh TestRun, so no platform state, host, trace or counters carry over from
// one test to the next.
TTestResult TScenarioRunner::Run(const TScenarioTest& test) { return TestRun(base_folder_, test, OnHostReady).Run(); }

}  // namespace ambrelet
