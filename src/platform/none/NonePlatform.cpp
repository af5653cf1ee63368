/*
 * Implements each platform port with objects that only keep what is set on them. Widgets hold
 * bounds and visibility, and controls add a parent, anchors and an enabled flag. Labels, edits,
 * window state and timers keep their text, state, interval and enabled flag for later reads; other
 * calls do nothing. The services answer with nothing: no file is decoded, launched, opened or
 * stored, and the screen reports a fixed size. Windows and controls are made fresh on each call
 * and not tracked, while the services live as long as the platform.
 */
#include "platform/none/NonePlatform.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ambrelet::none {

namespace {

// Bounds and visibility round-trip through their getters; a new widget starts hidden.
template <class Base>
class Widget : public Base {
 public:
  Rect GetBounds() const override { return bounds_; }
  void SetBounds(const Rect& bounds) override { bounds_ = bounds; }
  bool IsVisible() const override { return visible_; }
  void SetVisible(bool visible) override { visible_ = visible; }
  // Nothing is drawn, so reordering and repainting have no effect.
  void BringToFront() override {}
  void Invalidate() override {}

 private:
  Rect bounds_;
  bool visible_ = false;
};

// Adds what child controls have and windows lack; a control starts enabled, without a parent and
// with kDefaultAnchors.
template <class Base>
class Control : public Widget<Base> {
 public:
  void SetParent(IWidget* parent) override { parent_ = parent; }
  IWidget* Parent() const override { return parent_; }
  Anchors GetAnchors() const override { return anchors_; }
  void SetAnchors(Anchors anchors) override { anchors_ = anchors; }
  bool IsEnabled() const override { return enabled_; }
  void SetEnabled(bool enabled) override { enabled_ = enabled; }

 private:
  // The parent is not owned and never learns of the child.
  IWidget* parent_ = nullptr;
  Anchors anchors_ = kDefaultAnchors;
  bool enabled_ = true;
};

// What windows and image controls share: a painted surface nobody sees.
template <class Base>
class Surface : public Base {
 public:
  // Listeners, regions and tooltips are dropped, so no paint or mouse event reaches anyone.
  void SetSurfaceListener(ISurfaceListener*) override {}
  void SetRegion(const std::vector<Rect>*) override {}
  void SetTooltip(const std::string&) override {}
};

// Built on Widget, not Control, so a window has no parent or anchors.
class Window : public Surface<Widget<IWindow>> {
 public:
  // The listener is dropped, so the window reports no events.
  void SetWindowListener(IWindowListener*) override {}
  void SetTitle(const std::string&) override {}
  void SetKeepAbove(bool) override {}
  void SetMinSize(int, int) override {}
  WindowState GetState() const override { return state_; }
  void SetState(WindowState state) override { state_ = state; }
  void StartMoveDrag() override {}
  void StartResizeDrag() override {}
  void SendToBack() override {}
  void SetInputEnabled(bool) override {}
  void SetBackgroundColour(Colour) override {}
  void CenterOnScreen() override {}
  // Closing only hides the window; it lives until its owner destroys it.
  void Close() override { SetVisible(false); }

 private:
  WindowState state_ = WindowState::Normal;
};

// Keeps only a control's state; its surface calls do nothing.
class ImageControl : public Surface<Control<IImageControl>> {};

class Label : public Control<ILabelControl> {
 public:
  // Text returns exactly the last string set.
  void SetText(const std::string& text) override { text_ = text; }
  std::string Text() const override { return text_; }
  void SetColour(Colour) override {}
  void SetTransparent(bool) override {}
  void SetFont(const FontSpec&) override {}
  void SetMouseDownHandler(ISurfaceListener*) override {}

 private:
  std::string text_;
};

class Edit : public Control<IEditControl> {
 public:
  // The kind is fixed at construction; text is kept but no listener hears of changes.
  explicit Edit(EditKind kind) : kind_(kind) {}
  EditKind Kind() const override { return kind_; }
  void SetEditListener(IEditListener*) override {}
  void SetText(const std::string& text) override { text_ = text; }
  std::string Text() const override { return text_; }
  void SetColour(Colour) override {}
  void SetFont(const FontSpec&) override {}
  void SetBorder(bool) override {}
  void SetItemHeight(int) override {}

 private:
  EditKind kind_;
  std::string text_;
};

// No handler is kept and navigation does nothing, so LocationURL stays empty and no page loads.
class Browser : public Control<IBrowser> {
 public:
  void SetEventHandler(IBrowserEvents*) override {}
  void SetExternalHandler(IExternalHandler*) override {}
  void Navigate(const std::string&) override {}
  void GoBack() override {}
  void GoForward() override {}
  void GoHome() override {}
  void GoSearch() override {}
  void Stop() override {}
  void Refresh() override {}
  std::string LocationURL() const override { return {}; }
  void ExecDocumentCommand(DocumentCommand, bool) override {}
  ZoomRange GetZoomRange() const override { return {}; }
  void SetZoom(int) override {}
  void SetUserAgent(const std::string&) override {}
  void SetRegisterAsBrowser(bool) override {}
  void SetScrollBars(bool) override {}
  void SetAnnounceNewWindows(bool) override {}
  void SetPrintHeaderFooter(const std::string&, const std::string&) override {}
  void SetFileFolder(const std::string&) override {}
};

class WebPanel : public Control<IWebPanel> {
 public:
  IBrowser& Browser() override { return browser_; }
  // Only the list width is kept; the splitter width is ignored.
  void SetFavoritesWidth(int width, int) override { favorites_width_ = width; }
  int FavoritesWidth() const override { return favorites_width_; }

 private:
  // A member, so the reference Browser returns lives as long as the panel.
  none::Browser browser_;
  int favorites_width_ = 0;
};

// The handler is discarded, so enabling the timer never runs anything; a new timer is disabled
// with a 1000 ms interval.
class Timer : public ITimer {
 public:
  void SetHandler(std::function<void()>) override {}
  void SetInterval(int milliseconds) override { interval_ = milliseconds; }
  int Interval() const override { return interval_; }
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  bool IsEnabled() const override { return enabled_; }

 private:
  int interval_ = 1000;
  bool enabled_ = false;
};

class SoundPlayer : public ISoundPlayer {
 public:
  void PlayAsync(const std::string&) override {}
  void PlaySync(const std::string&, int) override {}
};

class Shell : public IShell {
 public:
  // Launching and opening fail, so callers take their failure paths.
  bool Launch(const std::string&, const std::vector<std::string>&, const std::string&) override {
    return false;
  }
  bool OpenDefault(const std::string&) override { return false; }
  std::optional<std::string> DefaultClientCommand(const std::string&) override { return {}; }
  std::string ProgramFilesFolder() override { return {}; }
};

class Settings : public ISettingsStore {
 public:
  // Reads find nothing and writes fail, so no setting persists.
  std::optional<std::string> Read(const std::string&, const std::string&) override { return {}; }
  bool Write(const std::string&, const std::string&, const std::string&) override { return false; }
  std::vector<std::string> Sections() override { return {}; }
  bool RemoveSection(const std::string&) override { return false; }
};

class Dialogs : public IDialogs {
 public:
  void MessageBox(const std::string&, const std::string&) override {}
  // No file is chosen, as if the dialog were cancelled.
  std::optional<std::string> OpenFile(const std::string&, const std::string&,
                                      const std::vector<FileFilter>&) override {
    return {};
  }
};

class Screen : public IScreen {
 public:
  // The pointer is reported at (-1, -1), beside a fixed 1920 by 1080 screen.
  Point PointerPosition() const override { return {-1, -1}; }
  Size ScreenSize() const override { return {1920, 1080}; }
};

class PictureDecoder : public IPictureDecoder {
 public:
  // Decoding fails, so no picture loads.
  bool Decode(const std::string&, Bitmap32&) override { return false; }
};

}  // namespace

// Made once with the platform, so the service references handed out stay valid while it lives.
struct NonePlatform::Services {
  none::Shell shell;
  none::Settings settings;
  none::Dialogs dialogs;
  none::Screen screen;
  none::PictureDecoder decoder;
};

NonePlatform::NonePlatform() : services_(std::make_unique<Services>()) {}
// Defined here, where Services is complete, because unique_ptr must be able to destroy it.
NonePlatform::~NonePlatform() = default;

// Each call returns a new object the platform does not keep.
std::unique_ptr<IWindow> NonePlatform::CreateWindow() { return std::make_unique<Window>(); }
std::unique_ptr<IImageControl> NonePlatform::CreateImageControl() {
  return std::make_unique<ImageControl>();
}
std::unique_ptr<ILabelControl> NonePlatform::CreateLabel() { return std::make_unique<Label>(); }
std::unique_ptr<IEditControl> NonePlatform::CreateEdit(EditKind kind) {
  return std::make_unique<Edit>(kind);
}
std::unique_ptr<IBrowser> NonePlatform::CreateBrowser() { return std::make_unique<Browser>(); }
// The host is ignored, so the panel starts without a parent.
std::unique_ptr<IWebPanel> NonePlatform::CreateWebPanel(IWindow&) {
  return std::make_unique<WebPanel>();
}
std::unique_ptr<ITimer> NonePlatform::CreateTimer() { return std::make_unique<Timer>(); }
std::unique_ptr<ISoundPlayer> NonePlatform::CreateSoundPlayer() {
  return std::make_unique<SoundPlayer>();
}

IShell& NonePlatform::Shell() { return services_->shell; }
ISettingsStore& NonePlatform::Settings() { return services_->settings; }
IDialogs& NonePlatform::Dialogs() { return services_->dialogs; }
IScreen& NonePlatform::Screen() { return services_->screen; }
IPictureDecoder& NonePlatform::PictureDecoder() { return services_->decoder; }

}  // namespace ambrelet::none
