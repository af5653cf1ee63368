/*
 * Implements the recorded behaviour of the fake widgets and platform. Each fake's destructor
 * removes it from the platform's list of living objects, so the platform must outlive everything
 * it created. FakeBrowser keeps a history and reports navigations through IBrowserEvents, either
 * at once or, on an asynchronous platform, through steps queued on the platform and run by Pump.
 * Test helpers named User* and Fire* play the part of a user or a page and call the listeners the
 * core installed.
 */
#include "platform/fake/FakePlatform.h"

namespace ambrelet::fake {

FakeWindow::~FakeWindow() { FakePlatform::Forget(platform_.windows, this); }

// The top-left corner stays put while the size changes, and the surface listener hears the new
// width and height.
void FakeWindow::UserResize(int w, int h) {
  bounds.right = bounds.left + w;
  bounds.bottom = bounds.top + h;
  if (surface_listener) surface_listener->OnResize(w, h);
}

// Width and height are read before bounds is replaced, so a move keeps the window's size.
void FakeWindow::UserMove(int x, int y) {
  const int w = bounds.Width(), h = bounds.Height();
  bounds = Rect::FromBounds(x, y, w, h);
  if (window_listener) window_listener->OnMoved(x, y);
}

// Answers null when no surface listener is set.
const Bitmap32* FakeWindow::Paint() {
  return surface_listener ? surface_listener->OnPaint(bounds.Width(), bounds.Height()) : nullptr;
}

FakeImageControl::~FakeImageControl() { FakePlatform::Forget(platform_.image_controls, this); }
FakeLabel::~FakeLabel() { FakePlatform::Forget(platform_.labels, this); }
FakeEdit::~FakeEdit() { FakePlatform::Forget(platform_.edits, this); }

// OnTextChanged fires only when the text actually differs, so setting the same text twice notifies
// once.
void FakeEdit::SetText(const std::string& t) {
  const bool changed = t != text;
  text = t;
  if (changed && listener) listener->OnTextChanged();
}

void FakeEdit::UserType(const std::string& t) { SetText(t); }
void FakeEdit::UserEnter() {
  if (listener) listener->OnEnter();
}
void FakeEdit::UserLeave() {
  if (listener) listener->OnFocusLost();
}
// OnTextChanged fires only if the text changed; OnPicked fires every time.
void FakeEdit::UserPick(const std::string& t) {
  SetText(t);
  if (listener) listener->OnPicked(t);
}

// Queued steps capture this. ForgetSteps nulls them out, so Pump skips them instead of calling
// into a destroyed browser.
FakeBrowser::~FakeBrowser() {
  platform_.ForgetSteps(this);
  FakePlatform::Forget(platform_.browsers, this);
}

void FakeBrowser::Later(std::function<void()> step) {
  if (platform_.asynchronous) {
    platform_.Queue(this, std::move(step));
  } else {
    step();
  }
}

// Steps queued by the running steps are run in the same pump. When the bound is reached, the
// remaining steps stay queued for the next call. Nulled steps are skipped and are not counted.
int FakePlatform::Pump() {
  // A bound, so a page that navigates on every navigation cannot hang a test.
  constexpr int kMaxSteps = 10000;
  int ran = 0;
  while (!pending_.empty() && ran < kMaxSteps) {
    auto step = std::move(pending_.front().second);
    pending_.pop_front();
    if (!step) continue;
    step();
    ++ran;
  }
  return ran;
}

bool FakeBrowser::FireBeforeNavigate(const std::string& url, const std::string& frame) {
  // Starts false, so a browser without handlers never cancels.
  bool cancel = false;
  if (events) events->OnBeforeNavigate(*this, url, frame, cancel);
  return cancel;
}

void FakeBrowser::FireTitle(const std::string& title) {
  if (events) events->OnTitleChange(*this, title);
}

void FakeBrowser::FireStatus(const std::string& text) {
  if (events) events->OnStatusTextChange(*this, text);
}

ExternalCaller FakeBrowser::Caller(bool top_frame) const { return {LocationURL(), page_serial_, top_frame}; }

ExternalResult FakeBrowser::ScriptCommand(const std::string& text, bool top_frame) {
  if (!external) return {};
  return external->QX2Command(Caller(top_frame), text);
}

ExternalResult FakeBrowser::ScriptGetValue(const std::string& text, bool top_frame) {
  if (!external) return {};
  return external->QX2GetValue(Caller(top_frame), text);
}

// Events fire only when a state flips. For example, with two history entries at position 1, back
// turns true and forward stays false.
void FakeBrowser::ReportCommandStates() {
  const bool back = position > 0;
  const bool forward = position >= 0 && position + 1 < static_cast<int>(history.size());
  if (back != could_back_) {
    could_back_ = back;
    if (events) events->OnCommandStateChange(*this, HistoryCommand::Back, back);
  }
  if (forward != could_forward_) {
    could_forward_ = forward;
    if (events) events->OnCommandStateChange(*this, HistoryCommand::Forward, forward);
  }
}

void FakeBrowser::Show(const std::string& url) {
  static unsigned long long pages = 0;
  // The counter is a function-static shared by every FakeBrowser, so serials are unique across
  // browsers and never 0 once a page has been shown.
  page_serial_ = ++pages;
  if (events) {
    events->OnNavigateComplete(*this, url);
    events->OnDocumentComplete(*this, url);
  }
  ReportCommandStates();
}

void FakeBrowser::Navigate(const std::string& url) {
  ops.push_back("Navigate " + url);
  // The operation is recorded at once; before-navigate and the commit happen in Go, now or on a
  // later Pump.
  Later([this, url] { Go(url); });
}

void FakeBrowser::Go(const std::string& url) {
  if (FireBeforeNavigate(url)) return;
  Commit(url);
}

// Before-navigate fires immediately even on an asynchronous platform. Only a top-frame navigation,
// with an empty frame, commits, and that commit is deferred.
bool FakeBrowser::FollowLink(const std::string& url, const std::string& frame) {
  const bool cancel = FireBeforeNavigate(url, frame);
  if (!cancel && frame.empty()) Later([this, url] { Commit(url); });
  return cancel;
}

void FakeBrowser::Commit(const std::string& url) {
  if (url.rfind("javascript:", 0) == 0) return;  // runs in the page; no history entry
  // Forward entries are dropped: history [a, b, c] at position 0, after a commit of d, becomes [a,
  // d] at position 1.
  history.resize(static_cast<std::size_t>(position + 1));
  history.push_back(url);
  position = static_cast<int>(history.size()) - 1;
  Show(url);
}

void FakeBrowser::StepTo(int to) {
  // The range is checked again here because history may have changed between queuing and running.
  if (to < 0 || to >= static_cast<int>(history.size())) return;
  if (FireBeforeNavigate(history[static_cast<std::size_t>(to)])) return;
  position = to;
  Show(history[static_cast<std::size_t>(position)]);
}

void FakeBrowser::GoBack() {
  ops.push_back("Back");
  if (position <= 0) return;
  // position is read when the step runs, not when it is queued.
  Later([this] { StepTo(position - 1); });
}

void FakeBrowser::GoForward() {
  ops.push_back("Forward");
  if (position < 0 || position + 1 >= static_cast<int>(history.size())) return;
  Later([this] { StepTo(position + 1); });
}

void FakeBrowser::GoHome() {
  ops.push_back("Home");
  Navigate(home_page);
}

void FakeBrowser::GoSearch() {
  ops.push_back("Search");
  Navigate(search_page);
}

std::string FakeBrowser::LocationURL() const {
  return position >= 0 ? history[static_cast<std::size_t>(position)] : std::string();
}

void FakeBrowser::ExecDocumentCommand(DocumentCommand command, bool prompt) {
  static const char* const names[] = {"Print", "PageSetup", "SaveAs", "Properties",
                                      "Copy",  "SelectAll", "Find",   "Options"};
  // Indexes the names by the enum's value, so the order of names must match DocumentCommand.
  std::string op = names[static_cast<int>(command)];
  if (prompt) op += " prompt";
  ops.push_back(op);
}

FakeWebPanel::FakeWebPanel(FakePlatform& platform)
    : browser(std::make_unique<FakeBrowser>(platform)), platform_(platform) {
  visible = true;
  // The panel's own browser is registered directly, not through CreateBrowser. The panel itself is
  // listed by CreateWebPanel.
  platform_.browsers.push_back(browser.get());
  browser->SetParent(this);
}

FakeWebPanel::~FakeWebPanel() { FakePlatform::Forget(platform_.web_panels, this); }

FakeTimer::~FakeTimer() { FakePlatform::Forget(platform_.timers, this); }

bool FakeTimer::Tick() {
  if (!enabled || !handler) return false;
  handler();
  return true;
}

void FakeSoundPlayer::PlayAsync(const std::string& path) { platform_.sounds.push_back("async " + path); }
void FakeSoundPlayer::PlaySync(const std::string& path, int /*timeout_ms*/) {
  platform_.sounds.push_back("sync " + path);
}

bool FakePictureDecoder::Decode(const std::string& path, Bitmap32& out) {
  // Every requested path is recorded, misses included.
  decoded.push_back(path);
  auto it = pictures.find(path);
  if (it == pictures.end()) return false;
  out = it->second;
  return true;
}

std::unique_ptr<IWindow> FakePlatform::CreateWindow() {
  auto w = std::make_unique<FakeWindow>(*this);
  windows.push_back(w.get());
  return w;
}

std::unique_ptr<IImageControl> FakePlatform::CreateImageControl() {
  auto c = std::make_unique<FakeImageControl>(*this);
  image_controls.push_back(c.get());
  return c;
}

std::unique_ptr<ILabelControl> FakePlatform::CreateLabel() {
  auto c = std::make_unique<FakeLabel>(*this);
  labels.push_back(c.get());
  return c;
}

std::unique_ptr<IEditControl> FakePlatform::CreateEdit(EditKind kind) {
  auto c = std::make_unique<FakeEdit>(*this, kind);
  edits.push_back(c.get());
  return c;
}

std::unique_ptr<IBrowser> FakePlatform::CreateBrowser() {
  auto c = std::make_unique<FakeBrowser>(*this);
  browsers.push_back(c.get());
  return c;
}

std::unique_ptr<IWebPanel> FakePlatform::CreateWebPanel(IWindow& host) {
  auto c = std::make_unique<FakeWebPanel>(*this);
  c->SetParent(&host);
  web_panels.push_back(c.get());
  return c;
}

std::unique_ptr<ITimer> FakePlatform::CreateTimer() {
  auto t = std::make_unique<FakeTimer>(*this);
  timers.push_back(t.get());
  return t;
}

// Sound players are not kept in a list; what they play is recorded in sounds.
std::unique_ptr<ISoundPlayer> FakePlatform::CreateSoundPlayer() {
  return std::make_unique<FakeSoundPlayer>(*this);
}

}  // namespace ambrelet::fake
