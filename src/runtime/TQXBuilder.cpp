#include "runtime/TQXBuilder.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "behaviour/TBGlobalVars.h"
#include "behaviour/TBState.h"
#include "base/Errors.h"
#include "project/ProjectFile.h"
#include "project/ProjectWalk.h"
#include "base/Text.h"
#include "base/Trace.h"
#include "runtime/TBButton.h"
#include "runtime/TBEdit.h"
#include "runtime/TBLabel.h"
#include "runtime/TBMainDialog.h"
#include "runtime/TBMainWeb.h"
#include "runtime/TBPanel.h"
#include "runtime/TBToolWeb.h"
#include "runtime/TZOrderer.h"
#include "runtime/VisibleKinds.h"
#include "base/FileLookup.h"
#include "skin/KMediaList.h"
#include "skin/TQXBitmaps.h"
#include "skin/TWexForm.h"
#include "skin/TZPaintBox.h"

namespace ambrelet {

namespace {

constexpr const char* kNoSound = "<NoSound>";
// The exit sound blocks the closing; a broken audio setup must not hang it.
constexpr int kExitSoundTimeoutMs = 5000;
constexpr const char* kPrintHeader = "&w&bPage &p of &P";
constexpr const char* kPrintFooter = "&u&b&d";

std::string FileNameOf(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The first argument as an address: an existing file named relative to the
// current folder becomes its absolute path (the browser would take a bare
// name for a web address); anything else is used as it is.
std::string CommandLineAddress(const std::string& argument) {
  if (argument.empty() || IsAbsolutePath(argument)) return argument;
  const std::optional<std::string> found = FindPath(argument);
  if (!found) return argument;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(*found, error);
  return error ? argument : absolute.lexically_normal().string();
}

// A "javascript:" text runs in the current page: no navigation follows.
bool OpensAPage(const std::string& address) {
  const std::string head = Trim(address).substr(0, 11);
  return !SameText(head, "javascript:");
}

// Set while start pages are opened, cleared however that ends: scans must
// not stay switched off for the rest of the run.
struct StartupGuard {
  bool& flag;
  bool was;
  explicit StartupGuard(bool& f) : flag(f), was(f) { flag = true; }
  ~StartupGuard() { flag = was; }
};

void OpenStartPage(TBToolWeb& view, const std::string& start) {
  if (trace::Tracing()) trace::Write("start page", view.ViewName() + ": " + start);
  view.FirstNavigation = true;
  view.StartNavigation = OpensAPage(start);
  view.Browser().Navigate(start);
}

// Hidden itself or inside a hidden panel or control (the host window,
// being shown, counts as visible). A view placed on no window is not
// counted: it has no place to come into sight.
bool OutOfSight(const IControl& view, const IWidget& host_window) {
  if (view.Parent() == nullptr) return false;
  const IWidget* w = &view;
  while (w != nullptr && w != &host_window) {
    if (!w->IsVisible()) return true;
    const auto* control = dynamic_cast<const IControl*>(w);
    w = control != nullptr ? control->Parent() : nullptr;  // a window ends it
  }
  return false;
}

// Long enough for the main view's first page on a busy machine; and how
// long after its load the page is (nearly always) drawn.
constexpr int kHeldStartPagesMs = 1500;
constexpr int kMainPageDrawnMs = 200;

}  // namespace

// Window events of the host window.
class TQXBuilder::HostEvents : public IWindowListener {
 public:
  explicit HostEvents(TQXBuilder& host) : host_(host) {}
  void OnShown() override { host_.FormShow(); }
  void OnMoved(int, int) override { host_.WindowMoved(); }
  void OnCloseRequest() override { host_.CloseHost(); }

 private:
  TQXBuilder& host_;
};

// Sits between the window and its skin logic so that a resize also lets
// the relative panels follow.
class TQXBuilder::HostSurface : public ISurfaceListener {
 public:
  HostSurface(TQXBuilder& host, ISurfaceListener& skin) : host_(host), skin_(skin) {}
  const Bitmap32* OnPaint(int w, int h) override { return skin_.OnPaint(w, h); }
  void OnMouseDown(const MouseEvent& e) override { skin_.OnMouseDown(e); }
  void OnMouseUp(const MouseEvent& e) override { skin_.OnMouseUp(e); }
  void OnMouseMove(ShiftState s, int x, int y) override { skin_.OnMouseMove(s, x, y); }
  void OnMouseEnter() override { skin_.OnMouseEnter(); }
  void OnMouseLeave() override { skin_.OnMouseLeave(); }
  void OnClick() override { skin_.OnClick(); }
  void OnResize(int w, int h) override {
    skin_.OnResize(w, h);
    host_.FormResize();
  }

 private:
  TQXBuilder& host_;
  ISurfaceListener& skin_;
};

class TQXBuilder::MediaLease {
 public:
  MediaLease(IPlatform& platform, const std::string& base_folder) : timer_(platform.CreateTimer()) {
    Media().Configure(&platform.PictureDecoder(), timer_.get());
    Media().SetBaseFolder(base_folder);
  }
  ~MediaLease() {
    Media().Configure(nullptr, nullptr);
    Media().Clear();
  }

 private:
  std::unique_ptr<ITimer> timer_;
};

TQXBuilder::TQXBuilder(IPlatform& platform, HostOptions options)
    : platform_(platform), options_(std::move(options)) {
  window_ = platform_.CreateWindow();
  if (options_.first_host) {
    // The picture cache is shared by the process; the first host gives it
    // the decoder, the project folder and its sweep.
    media_lease_ = std::make_unique<MediaLease>(platform_, options_.base_folder);
  }
  Form_ = std::make_unique<TWexForm>(*window_);
  surface_ = std::make_unique<HostSurface>(*this, Form_->Listener());
  window_->SetSurfaceListener(surface_.get());
  events_ = std::make_unique<HostEvents>(*this);
  window_->SetWindowListener(events_.get());

  web_panel_ = platform_.CreateWebPanel(*window_);
  web_panel_->SetAnchors(kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom);
  Web().SetAnnounceNewWindows(true);
  Web().SetPrintHeaderFooter("", kPrintFooter);
  Web().SetFileFolder(options_.base_folder);
  if (options_.first_host) UserAgentPass();

  const std::string title = Title();
  window_->SetTitle(title);

  start_sound_ = platform_.CreateSoundPlayer();
  end_sound_ = platform_.CreateSoundPlayer();

  GlobalVars_ = &CreateObject<TBGlobalVars>();
  MainWeb_ = &CreateObject<TBMainWeb>();
  MainWeb_->SetName("Main Web");
  Objects().Add("Main Web", MainWeb_);
  MainDialog_ = &CreateObject<TBMainDialog>();
  MainDialog_->SetName("Main Dialog");
  Objects().Add("Main Dialog", MainDialog_);
  Bitmaps_ = std::make_unique<TQXBitmaps>();
  ZOrderer_ = std::make_unique<TZOrderer>();

  Form_->OnMouseDown = [this](const MouseEvent& e) { StartMoveItemLayer(e); };

  LoadProject(options_.base_folder + "Config.WEX");

  if (MainDialog_->AlwaysOnTop) window_->SetKeepAbove(true);
}

TQXBuilder::~TQXBuilder() {
  further_hosts_.clear();
  // Project objects hold controls on the windows below; they go first.
  DestroyObjects();
  window_->SetWindowListener(nullptr);
  window_->SetSurfaceListener(nullptr);
}

void TQXBuilder::UserAgentPass() {
  const Lines lines = ReadProjectLines(options_.base_folder + "Config.WEX");
  for (const std::string& line : lines) {
    if (KeyOf(line) == "UserAgent") Web().SetUserAgent(ValueOf(line));
  }
}

std::optional<std::string> TQXBuilder::FindGlobalVar(const std::string& name) const {
  return GlobalVars_->FindVar(name);
}

IWidget* TQXBuilder::FindControl(const std::string& name) const {
  const TBWex* object = FindObject(name);
  if (object == nullptr) return nullptr;
  if ((object == MainWeb_ || object == MainDialog_) && name != object->Name()) return nullptr;
  return object->OfferedControl();
}

IWidget* TQXBuilder::FindParent(const std::string& name) const {
  const TBWex* object = FindObject(name);
  return object != nullptr ? object->OfferedParent() : nullptr;
}

std::string TQXBuilder::ProgramFileName() const { return FileNameOf(options_.program_path); }

std::string TQXBuilder::Title() const {
  const std::string name = ProgramFileName();
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool TQXBuilder::IsScreensaverMode() const {
  const std::string name = ProgramFileName();
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return ext == ".SCR";
}

Size TQXBuilder::SkinDelta() const {
  const Bitmap32& picture = Form_->Skin().GetPrepared();
  const Rect r = window_->GetBounds();
  return {r.Width() - picture.Width(), r.Height() - picture.Height()};
}

void TQXBuilder::SetHostBounds(const Rect& bounds) {
  const Rect before = window_->GetBounds();
  Form_->SetBounds(bounds);
  if (bounds.left != before.left || bounds.top != before.top) WindowMoved();
  else FormResize();
}

// ---- states ----------------------------------------------------------

void TQXBuilder::SetState(const std::string& text) {
  PanelPositionsFromState = true;
  ApplyStateText(text);
}

void TQXBuilder::ChangeState(const std::string& text) {
  PanelPositionsFromState = false;
  ApplyStateText(text);
}

void TQXBuilder::ApplyStateText(const std::string& text) {
  const auto comma = text.find(',');
  const std::string name = comma == std::string::npos ? text : text.substr(0, comma);
  if (const TBState* state = States().Find(name)) {
    if (trace::Tracing()) trace::Write("state", text);
    ApplyState(*state);
    CurrentStateName = name;
  } else if (trace::Tracing()) {
    trace::Write("state", text + " (no such state)");
  }
  if (comma == std::string::npos) return;

  const std::string rest = text.substr(comma + 1, 1000);
  const auto second = rest.find(',');
  if (second == std::string::npos) return;
  std::int32_t width = 0, height = 0;
  if (!TryStrToInt(rest.substr(0, second), width)) return;
  if (!TryStrToInt(rest.substr(second + 1, 1000), height)) return;
  if (width <= 0 || height <= 0) return;
  // A window larger than the screen cannot be shown whole, and its skin
  // buffer must stay allocatable.
  const Size screen = platform_.Screen().ScreenSize();
  auto limit = [](int side) { return side > 0 ? std::min(side, TZPaintBox::kMaxSide) : TZPaintBox::kMaxSide; };
  width = std::min(width, limit(screen.width));
  height = std::min(height, limit(screen.height));
  const Rect r = window_->GetBounds();
  SetHostBounds(Rect::FromBounds(r.left, r.top, width, height));
}

namespace {

// The object a state block is for: the host's own object of a fixed kind,
// else the object named on the line after the opening line when it is of
// the block's kind.
TBVisual* StateBlockObject(TQXBuilder& host, const TVisibleKind& kind, const Lines& lines, std::size_t i) {
  if (kind.spec.role == KindRole::Fixed) return &kind.object_for_block(host);
  if (i + 1 >= lines.size()) return nullptr;
  TBWex* object = host.FindObject(ValueOf(lines[i + 1]));
  return object != nullptr && object->Kind() == &kind.spec ? static_cast<TBVisual*>(object) : nullptr;
}

}  // namespace

void TQXBuilder::ApplyState(const TBState& state) {
  ZOrderer_->Clear();
  // Re-reads the objects the state's blocks name; a block whose object
  // is not there is passed over line by line.
  class Reader : public IStateVisitor {
   public:
    Reader(TQXBuilder& host, const Lines& lines) : host_(host), lines_(lines) {}
    void StateBlock(const KindSpec& kind, std::size_t& index) override {
      if (TBVisual* object = StateBlockObject(host_, *FindVisibleKind(kind.block), lines_, index)) {
        object->LoadBlock(lines_, index, kStateMode);
        object->StateFollowUp();
      }
    }

   private:
    TQXBuilder& host_;
    const Lines& lines_;
  } reader(*this, state.GetLines());
  WalkStateBody(state.GetLines(), 0, state.GetLines().size(), reader);
  ZOrderer_->Arrange();
  Form_->Invalidate();
  // A state may bring a held view into sight.
  OpenHeldStartPages(false);
}

// ---- showing and closing ---------------------------------------------

std::string TQXBuilder::FindSoundFile(const std::string& name) const {
  if (auto found = FindFile(name)) return *found;
  if (auto found = FindFile(options_.base_folder + name)) return *found;
  return {};
}

void TQXBuilder::FormShow() {
  if (shown_) return;
  shown_ = true;
  try {
    RunFormShow();
  } catch (const std::exception& e) {
    platform_.Dialogs().MessageBox(Title(), e.what());
  }
}

void TQXBuilder::RunFormShow() {
  const Rect panel = web_panel_->GetBounds();
  Web().SetAnchors(kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom);
  Web().SetBounds(Rect::FromBounds(0, 0, panel.Width(), panel.Height()));

  const bool screensaver = IsScreensaverMode();
  if (screensaver) {
    if (!options_.args.empty()) {
      const std::string head = options_.args[0].substr(0, 2);
      if (head == "/p" || head == "/c") {
        platform_.Quit();
        return;
      }
    }
    ShowBackground(MainDialog_->BGColor);
  }

  ZOrderer_->Arrange();

  StartSoundFile = MainDialog_->StartSound;
  EndSoundFile = MainDialog_->ExitSound;
  if (StartSoundFile != kNoSound) {
    const std::string path = FindSoundFile(StartSoundFile);
    if (!path.empty()) {
      StartSoundFile = path;
      start_sound_->PlayAsync(path);
    }
  }

  const Rect r = window_->GetBounds();
  SetHostBounds(Rect::FromBounds(r.left, r.top, MainDialog_->Width, MainDialog_->Height));
  if (MainDialog_->Position == "Screencenter") {
    window_->CenterOnScreen();
    WindowMoved();
  }

  SetState(MainDialog_->NormalState);

  {
    StartupGuard guard(StartupNavigation);

    if (options_.args.empty() || screensaver) {
      const std::string start = MainWeb_->ExpandVariables(MainWeb_->Startpage);
      MainWeb_->StartNavigation = OpensAPage(start);
      if (!Trim(start).empty()) {
        Web().Navigate(start);
      } else {
        MainWeb_->StartNavigation = true;
        Web().GoHome();
      }
    } else {
      try {
        const std::string address = CommandLineAddress(options_.args[0]);
        MainWeb_->StartNavigation = OpensAPage(address);
        Web().Navigate(address);
      } catch (const std::exception&) {
        // A command-line address that cannot be opened is ignored.
        MainWeb_->StartNavigation = false;
      }
    }

    // A view out of sight (on a hidden panel, mostly) gets its start page
    // shortly after the main view's page has loaded: the two would share
    // one web process, and the page the user sees comes first.
    ForEachOfKind<TBToolWeb>(Objects(), [&](TBToolWeb& view) {
      const std::string start = view.ExpandVariables(view.Startpage);
      if (Trim(start).empty()) return;
      if (!main_page_loaded_ && OutOfSight(view.Browser(), Window())) {
        if (trace::Tracing()) trace::Write("start page", view.ViewName() + ": held while out of sight");
        view.HoldStartPage(start);
        holding_start_pages_ = true;
      } else {
        OpenStartPage(view, start);
      }
    });
    if (holding_start_pages_) {
      held_start_pages_timer_ = platform_.CreateTimer();
      held_start_pages_timer_->SetInterval(kHeldStartPagesMs);
      held_start_pages_timer_->SetHandler([this] { OpenHeldStartPages(true); });
      held_start_pages_timer_->SetEnabled(true);
    }
  }

  Form_->Skin().SetStretchParts(true);
  if (MainDialog_->Position == "Maximized") window_->SetState(WindowState::Maximized);
  Web().SetPrintHeaderFooter(kPrintHeader, kPrintFooter);
}

void TQXBuilder::OpenHeldStartPages(bool all) {
  if (!holding_start_pages_) return;
  bool still_held = false;
  StartupGuard guard(StartupNavigation);
  ForEachOfKind<TBToolWeb>(Objects(), [&](TBToolWeb& view) {
    if (!view.HoldsStartPage()) return;
    if (!all && OutOfSight(view.Browser(), Window())) {
      still_held = true;
      return;
    }
    OpenStartPage(view, *view.TakeHeldStartPage());
  });
  holding_start_pages_ = still_held;
  if (!still_held) held_start_pages_timer_->SetEnabled(false);
}

void TQXBuilder::MainPageLoaded() {
  if (std::exchange(main_page_loaded_, true) || !holding_start_pages_) return;
  if (trace::Tracing()) trace::Write("start page", "the main view's page has loaded; held ones follow");
  // Drawing the page still takes the web process a moment.
  held_start_pages_timer_->SetEnabled(false);
  held_start_pages_timer_->SetInterval(kMainPageDrawnMs);
  held_start_pages_timer_->SetEnabled(true);
}

void TQXBuilder::OpenHeldStartPage(TBToolWeb& view) {
  if (!view.HoldsStartPage()) return;
  StartupGuard guard(StartupNavigation);
  OpenStartPage(view, *view.TakeHeldStartPage());
}

void TQXBuilder::CountControl(std::string_view block) {
  const bool web_view = block == "Web" || block == "Toolweb";
  if (++controls_ > kMaxControls) {
    throw Error("the project has more than " + std::to_string(kMaxControls) +
                " controls (buttons, labels, edit fields, panels and web views); a window holds at most " +
                std::to_string(kMaxControls));
  }
  if (web_view && ++web_views_ > kMaxWebViews) {
    throw Error("the project has more than " + std::to_string(kMaxWebViews) +
                " web views; each takes about 15 MB, and a program holds at most " + std::to_string(kMaxWebViews));
  }
}

void TQXBuilder::FormClose() {
  ForEachOfKind<TBEdit>(Objects(), [](TBEdit& edit) {
    if (edit.Style() == "Registry Buffered") edit.SaveText();
  });
  if (EndSoundFile != kNoSound) {
    const std::string path = FindSoundFile(EndSoundFile);
    if (!path.empty()) {
      EndSoundFile = path;
      end_sound_->PlaySync(path, kExitSoundTimeoutMs);
    }
  }
  Web().SetRegisterAsBrowser(false);
}

void TQXBuilder::CloseHost() {
  if (closing_) return;
  closing_ = true;
  FormClose();
  if (options_.first_host) {
    platform_.Quit();
    return;
  }
  window_->SetVisible(false);
  closing_ = false;
}

TQXBuilder* TQXBuilder::CreateFurtherHost() {
  HostOptions options = options_;
  options.first_host = false;
  std::unique_ptr<TQXBuilder> host;
  try {
    host = std::make_unique<TQXBuilder>(platform_, options);
  } catch (const std::exception&) {
    return nullptr;
  }
  TQXBuilder* raw = host.get();
  further_hosts_.push_back(std::move(host));
  raw->SetExternalHandler(external_);
  raw->Web().SetRegisterAsBrowser(true);
  raw->Window().SetVisible(true);
  raw->FormShow();
  return raw;
}

void TQXBuilder::SetExternalHandler(IExternalHandler* handler) {
  external_ = handler;
  Web().SetExternalHandler(handler);
  ForEachOfKind<TBToolWeb>(Objects(), [handler](TBToolWeb& view) { view.Browser().SetExternalHandler(handler); });
}

// ---- moving ----------------------------------------------------------

void TQXBuilder::FormResize() {
  ForEachOfKind<TBPanel>(Objects(), [](TBPanel& panel) {
    if (panel.FollowsHost()) panel.FollowHost();
  });
}

void TQXBuilder::WindowMoved() { FormResize(); }

void TQXBuilder::ShowBackground(Colour colour) {
  if (background_ && background_->IsVisible()) return;
  if (!background_) {
    background_ = platform_.CreateWindow();
    background_->SetInputEnabled(false);
    background_->SetState(WindowState::Maximized);
  }
  background_->SetBackgroundColour(colour);
  background_->SetVisible(true);
  background_->SendToBack();
}

void TQXBuilder::StartMoveItemLayer(const MouseEvent& event) {
  if (event.button == MouseButton::Left) window_->StartMoveDrag();
}

void TQXBuilder::MoveFormLayer(const MouseEvent& event) {
  if (event.button == MouseButton::Left) window_->StartMoveDrag();
}

}  // namespace ambrelet
