#pragma once
// In-memory adapters of every port. They keep what the core asked for so
// tests can look at it, and let tests fire the events a user or a page
// would cause. Every created object is listed in the platform until it is
// destroyed.

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports/IPlatform.h"
#include "base/Bitmap32.h"

namespace ambrelet::fake {

class FakePlatform;

// State every fake widget keeps.
template <class Base>
class FakeWidget : public Base {
 public:
  Rect GetBounds() const override { return bounds; }
  void SetBounds(const Rect& r) override {
    bounds = r;
    ++set_bounds_calls;
  }
  bool IsVisible() const override { return visible; }
  void SetVisible(bool v) override { visible = v; }
  void BringToFront() override { front_stamp = ++NextStamp(); }
  void Invalidate() override { ++invalidations; }
  void SetAccessible(AccessibleRole role, const std::string& name) override {
    accessible_role = role;
    accessible_name = name;
  }

  Rect bounds;
  std::optional<AccessibleRole> accessible_role;
  std::string accessible_name;
  bool visible = false;
  // Increases with every BringToFront across all widgets, so tests can
  // read the stacking order.
  long front_stamp = 0;
  int invalidations = 0;
  int set_bounds_calls = 0;

  static long& NextStamp() {
    static long stamp = 0;
    return stamp;
  }
};

template <class Base>
class FakeControlBase : public FakeWidget<Base> {
 public:
  void SetParent(IWidget* p) override { parent = p; }
  IWidget* Parent() const override { return parent; }
  Anchors GetAnchors() const override { return anchors; }
  void SetAnchors(Anchors a) override { anchors = a; }
  bool IsEnabled() const override { return enabled; }
  void SetEnabled(bool e) override { enabled = e; }

  IWidget* parent = nullptr;
  Anchors anchors = kDefaultAnchors;
  bool enabled = true;
};

class FakeWindow : public FakeWidget<IWindow> {
 public:
  explicit FakeWindow(FakePlatform& platform) : platform_(platform) {}
  ~FakeWindow() override;

  void SetSurfaceListener(ISurfaceListener* l) override { surface_listener = l; }
  void SetRegion(const std::vector<Rect>* rects) override {
    has_region = rects != nullptr;
    region = rects ? *rects : std::vector<Rect>{};
    ++region_calls;
  }
  void SetTooltip(const std::string& text) override { tooltip = text; }
  void SetWindowListener(IWindowListener* l) override { window_listener = l; }
  void SetTitle(const std::string& t) override { title = t; }
  void SetKeepAbove(bool a) override { keep_above = a; }
  void SetMinSize(int w, int h) override { min_size = {w, h}; }
  WindowState GetState() const override { return state; }
  void SetState(WindowState s) override { state = s; }
  void StartMoveDrag() override { ++move_drags; }
  void StartResizeDrag() override { ++resize_drags; }
  void SendToBack() override { ++sent_to_back; }
  void SetInputEnabled(bool e) override { input_enabled = e; }
  void SetBackgroundColour(Colour c) override { background = c; }
  void CenterOnScreen() override { ++centered; }
  void Close() override { closed = true; visible = false; }

  // Test helpers: what a user or the window manager would do.
  void UserResize(int w, int h);
  void UserMove(int x, int y);
  const Bitmap32* Paint();

  ISurfaceListener* surface_listener = nullptr;
  IWindowListener* window_listener = nullptr;
  bool has_region = false;
  std::vector<Rect> region;
  int region_calls = 0;
  std::string tooltip;
  std::string title;
  bool keep_above = false;
  Size min_size;
  WindowState state = WindowState::Normal;
  int move_drags = 0;
  int resize_drags = 0;
  int sent_to_back = 0;
  bool input_enabled = true;
  Colour background = 0;
  int centered = 0;
  bool closed = false;

 private:
  FakePlatform& platform_;
};

class FakeImageControl : public FakeControlBase<IImageControl> {
 public:
  explicit FakeImageControl(FakePlatform& platform) : platform_(platform) {}
  ~FakeImageControl() override;
  void SetSurfaceListener(ISurfaceListener* l) override { surface_listener = l; }
  void SetRegion(const std::vector<Rect>* rects) override {
    has_region = rects != nullptr;
    region = rects ? *rects : std::vector<Rect>{};
  }
  void SetTooltip(const std::string& text) override { tooltip = text; }

  ISurfaceListener* surface_listener = nullptr;
  bool has_region = false;
  std::vector<Rect> region;
  std::string tooltip;

 private:
  FakePlatform& platform_;
};

class FakeLabel : public FakeControlBase<ILabelControl> {
 public:
  explicit FakeLabel(FakePlatform& platform) : platform_(platform) {}
  ~FakeLabel() override;
  void SetText(const std::string& t) override { text = t; }
  std::string Text() const override { return text; }
  void SetColour(Colour c) override { colour = c; }
  void SetTransparent(bool t) override { transparent = t; }
  void SetFont(const FontSpec& f) override { font = f; }
  void SetMouseDownHandler(ISurfaceListener* l) override { mouse_down = l; }

  std::string text;
  Colour colour = 0;
  bool transparent = false;
  FontSpec font;
  ISurfaceListener* mouse_down = nullptr;

 private:
  FakePlatform& platform_;
};

class FakeEdit : public FakeControlBase<IEditControl> {
 public:
  FakeEdit(FakePlatform& platform, EditKind kind) : kind(kind), platform_(platform) {}
  ~FakeEdit() override;
  EditKind Kind() const override { return kind; }
  void SetEditListener(IEditListener* l) override { listener = l; }
  void SetText(const std::string& t) override;
  std::string Text() const override { return text; }
  void SetColour(Colour c) override { colour = c; }
  void SetFont(const FontSpec& f) override { font = f; }
  void SetBorder(bool shown) override { border = shown; }
  void SetItemHeight(int h) override { item_height = h; }

  // Test helpers: the user types, presses Enter, leaves the field.
  void UserType(const std::string& t);
  void UserEnter();
  void UserLeave();
  void UserPick(const std::string& t);

  EditKind kind;
  IEditListener* listener = nullptr;
  std::string text;
  Colour colour = 0;
  FontSpec font;
  bool border = false;
  int item_height = 0;

 private:
  FakePlatform& platform_;
};

// A browser that keeps a history and records every operation.
class FakeBrowser : public FakeControlBase<IBrowser> {
 public:
  explicit FakeBrowser(FakePlatform& platform) : platform_(platform) { visible = true; }
  ~FakeBrowser() override;

  void SetEventHandler(IBrowserEvents* e) override { events = e; }
  void SetExternalHandler(IExternalHandler* h) override { external = h; }
  // Fires before-navigate; when not cancelled the address becomes current
  // and the history, title and command states follow. On an asynchronous
  // platform all of that happens on a later FakePlatform::Pump, as the
  // real engine reports a navigation only after the call has returned.
  void Navigate(const std::string& url) override;
  void GoBack() override;
  void GoForward() override;
  void GoHome() override;
  void GoSearch() override;
  void Stop() override { ops.push_back("Stop"); }
  void Refresh() override { ops.push_back("Refresh"); }
  std::string LocationURL() const override;
  void ExecDocumentCommand(DocumentCommand command, bool prompt) override;
  ZoomRange GetZoomRange() const override { return zoom_range; }
  void SetZoom(int level) override {
    zoom = level;
    ops.push_back("SetZoom " + std::to_string(level));
  }
  void SetUserAgent(const std::string& a) override { user_agent = a; }
  void SetRegisterAsBrowser(bool r) override { register_as_browser = r; }
  void SetScrollBars(bool s) override { scroll_bars = s; }
  void SetAnnounceNewWindows(bool a) override { announce_new_windows = a; }
  void SetPrintHeaderFooter(const std::string& h, const std::string& f) override {
    print_header = h;
    print_footer = f;
  }

  // Test helpers: what a page does. FireBeforeNavigate answers the cancel
  // flag as the handlers left it.
  bool FireBeforeNavigate(const std::string& url, const std::string& frame = "");
  void FireTitle(const std::string& title);
  void FireStatus(const std::string& text);
  // A script of the page now shown calls window.external, from the top
  // frame or from one of the page's frames. Without a handler the call is
  // refused, as a page sees it.
  ExternalResult ScriptCommand(const std::string& text, bool top_frame = true);
  ExternalResult ScriptGetValue(const std::string& text, bool top_frame = true);

  IBrowserEvents* events = nullptr;
  IExternalHandler* external = nullptr;
  // Every operation in order, e.g. "Navigate http://x", "Back", "Print prompt".
  std::vector<std::string> ops;
  std::vector<std::string> history;
  int position = -1;  // index into history, -1 when nothing was shown
  std::string home_page = "about:home";
  std::string search_page = "about:search";
  ZoomRange zoom_range;
  int zoom = 2;
  std::string user_agent;
  bool register_as_browser = true;
  bool scroll_bars = true;
  bool announce_new_windows = false;
  std::string print_header, print_footer;

 private:
  void Show(const std::string& url);
  void ReportCommandStates();
  ExternalCaller Caller(bool top_frame) const;
  // Runs now, or on the next pump when the platform is asynchronous.
  void Later(std::function<void()> step);
  void Go(const std::string& url);
  void StepTo(int position);
  bool could_back_ = false, could_forward_ = false;
  // Counts the pages shown by any fake browser, as the engine numbers
  // committed pages.
  unsigned long long page_serial_ = 0;
  FakePlatform& platform_;
};

class FakeWebPanel : public FakeControlBase<IWebPanel> {
 public:
  explicit FakeWebPanel(FakePlatform& platform);
  ~FakeWebPanel() override;
  IBrowser& Browser() override { return *browser; }
  void SetFavoritesWidth(int list, int splitter) override {
    favorites_width = list;
    splitter_width = splitter;
  }
  int FavoritesWidth() const override { return favorites_width; }

  std::unique_ptr<FakeBrowser> browser;
  int favorites_width = 0;
  int splitter_width = 0;

 private:
  FakePlatform& platform_;
};

class FakeTimer : public ITimer {
 public:
  explicit FakeTimer(FakePlatform& platform) : platform_(platform) {}
  ~FakeTimer() override;
  void SetHandler(std::function<void()> h) override { handler = std::move(h); }
  void SetInterval(int ms) override { interval = ms; }
  int Interval() const override { return interval; }
  void SetEnabled(bool e) override { enabled = e; }
  bool IsEnabled() const override { return enabled; }
  // Runs the handler once when enabled; answers whether it ran.
  bool Tick();

  std::function<void()> handler;
  int interval = 1000;
  bool enabled = false;

 private:
  FakePlatform& platform_;
};

class FakeSoundPlayer : public ISoundPlayer {
 public:
  explicit FakeSoundPlayer(FakePlatform& platform) : platform_(platform) {}
  void PlayAsync(const std::string& path) override;
  void PlaySync(const std::string& path, int timeout_ms) override;

 private:
  FakePlatform& platform_;
};

class FakeShell : public IShell {
 public:
  struct Launched {
    std::string program;
    std::vector<std::string> args;
    std::string working_dir;
  };
  bool Launch(const std::string& program, const std::vector<std::string>& args,
              const std::string& working_dir) override {
    launched.push_back({program, args, working_dir});
    return launch_result;
  }
  bool OpenDefault(const std::string& target) override {
    opened.push_back(target);
    return true;
  }
  std::optional<std::string> DefaultClientCommand(const std::string& kind) override {
    auto it = clients.find(kind);
    if (it == clients.end()) return std::nullopt;
    return it->second;
  }
  std::string ProgramFilesFolder() override { return program_files; }

  std::vector<Launched> launched;
  std::vector<std::string> opened;
  std::map<std::string, std::string> clients;
  std::string program_files = "/opt/";
  bool launch_result = true;
};

class FakeSettings : public ISettingsStore {
 public:
  std::optional<std::string> Read(const std::string& section, const std::string& name) override {
    auto it = values.find({section, name});
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  bool Write(const std::string& section, const std::string& name,
             const std::string& value) override {
    if (!writable) return false;
    values[{section, name}] = value;
    ++writes;
    return true;
  }
  std::vector<std::string> Sections() override {
    std::vector<std::string> names;
    for (const auto& [key, value] : values) {
      if (names.empty() || names.back() != key.first) names.push_back(key.first);
    }
    return names;
  }
  bool RemoveSection(const std::string& section) override {
    if (!writable) return false;
    std::erase_if(values, [&](const auto& entry) { return entry.first.first == section; });
    ++writes;
    return true;
  }
  std::map<std::pair<std::string, std::string>, std::string> values;
  bool writable = true;
  int writes = 0;
};

class FakeDialogs : public IDialogs {
 public:
  void MessageBox(const std::string& title, const std::string& text) override {
    messages.push_back(title + ": " + text);
  }
  std::optional<std::string> OpenFile(const std::string& title, const std::string& default_ext,
                                      const std::vector<FileFilter>& filters) override {
    open_requests.push_back(title);
    last_default_ext = default_ext;
    last_filters = filters;
    return open_answer;
  }
  std::vector<std::string> messages;
  std::vector<std::string> open_requests;
  std::string last_default_ext;
  std::vector<FileFilter> last_filters;
  std::optional<std::string> open_answer;
};

class FakeScreen : public IScreen {
 public:
  Point PointerPosition() const override { return pointer; }
  Size ScreenSize() const override { return size; }
  Point pointer{-1, -1};
  Size size{1920, 1080};
};

// Decodes nothing by default; tests register pictures by path.
class FakePictureDecoder : public IPictureDecoder {
 public:
  bool Decode(const std::string& path, Bitmap32& out) override;
  std::map<std::string, Bitmap32> pictures;
  std::vector<std::string> decoded;
};

class FakePlatform : public IPlatform {
 public:
  FakePlatform() = default;
  ~FakePlatform() override = default;

  std::unique_ptr<IWindow> CreateWindow() override;
  std::unique_ptr<IImageControl> CreateImageControl() override;
  std::unique_ptr<ILabelControl> CreateLabel() override;
  std::unique_ptr<IEditControl> CreateEdit(EditKind kind) override;
  std::unique_ptr<IBrowser> CreateBrowser() override;
  std::unique_ptr<IWebPanel> CreateWebPanel(IWindow& host) override;
  std::unique_ptr<ITimer> CreateTimer() override;
  std::unique_ptr<ISoundPlayer> CreateSoundPlayer() override;

  IShell& Shell() override { return shell; }
  ISettingsStore& Settings() override { return settings; }
  IDialogs& Dialogs() override { return dialogs; }
  IScreen& Screen() override { return screen; }
  IPictureDecoder& PictureDecoder() override { return decoder; }
  void Quit() override { ++quit_calls; }

  // Asynchronous mode: browsers report their navigations only when the
  // test pumps, as WebKit does from its main loop. Pump runs what is due,
  // including what those steps queue, and answers how many steps ran.
  bool asynchronous = false;
  int Pump();
  void Queue(FakeBrowser* browser, std::function<void()> step) { pending_.emplace_back(browser, std::move(step)); }
  void ForgetSteps(FakeBrowser* browser) {
    for (auto& entry : pending_)
      if (entry.first == browser) entry.second = nullptr;
  }
  void MinimizeApplication() override { ++minimize_calls; }

  // Living objects, in creation order.
  std::vector<FakeWindow*> windows;
  std::vector<FakeImageControl*> image_controls;
  std::vector<FakeLabel*> labels;
  std::vector<FakeEdit*> edits;
  std::vector<FakeBrowser*> browsers;
  std::vector<FakeWebPanel*> web_panels;
  std::vector<FakeTimer*> timers;

  // Sounds played: "async <path>" or "sync <path>".
  std::vector<std::string> sounds;

  FakeShell shell;
  FakeSettings settings;
  FakeDialogs dialogs;
  FakeScreen screen;
  FakePictureDecoder decoder;
  int quit_calls = 0;
  int minimize_calls = 0;

  template <class T>
  static void Forget(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
  }

 private:
  std::deque<std::pair<FakeBrowser*, std::function<void()>>> pending_;
};

}  // namespace ambrelet::fake
