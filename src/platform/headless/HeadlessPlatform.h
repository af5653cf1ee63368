#pragma once
// The platform of `ambrelet test`: the recording adapters, with what a
// scenario needs besides them. Windows report their showing as a window
// manager does, timers run on a clock the scenario moves on, and project
// pictures are read from their files so that buttons and panels take their
// real sizes. Nothing is shown, started, played or stored.

#include <memory>
#include <string>

#include "platform/fake/FakePlatform.h"
#include "platform/ports/Anchoring.h"

namespace ambrelet::headless {

class HeadlessPlatform;

// A top-level window that reports OnShown each time it is shown, as a
// mapped window does.
class HeadlessWindow : public fake::FakeWindow {
 public:
  explicit HeadlessWindow(HeadlessPlatform& platform);
  void SetVisible(bool v) override;
};

// What the window system does for child controls when their parent
// changes size: anchored edges follow (as the GTK adapter does).
class IFollowsParent {
 public:
  virtual ~IFollowsParent() = default;
  // Answers whether the bounds changed.
  virtual bool FollowParent() = 0;
};

template <class Base>
class Anchored : public Base, public IFollowsParent {
 public:
  using Base::Base;
  void SetBounds(const Rect& r) override {
    Base::SetBounds(r);
    placed_ = r;
    placed_parent_ = ParentSize();
  }
  void SetParent(IWidget* p) override {
    Base::SetParent(p);
    placed_parent_ = ParentSize();
  }
  bool FollowParent() override {
    const Size now = ParentSize();
    if (placed_parent_.width <= 1 && placed_parent_.height <= 1) {
      placed_parent_ = now;  // the first real size: the placement was made for it
      return false;
    }
    const Rect next = AnchoredBounds(placed_, placed_parent_, now, this->anchors);
    if (next == this->bounds) return false;
    this->bounds = next;
    return true;
  }

 private:
  Size ParentSize() const {
    if (this->parent == nullptr) return {};
    const Rect r = this->parent->GetBounds();
    return {r.Width(), r.Height()};
  }
  Rect placed_;
  Size placed_parent_;
};

// The web panel's browser fills the panel beside the favourites list.
class HeadlessWebPanel : public fake::FakeWebPanel {
 public:
  using fake::FakeWebPanel::FakeWebPanel;
  // Answers whether the browser's bounds changed.
  bool FillWithBrowser();
};

// A timer that knows when it runs next on the platform's clock.
class HeadlessTimer : public fake::FakeTimer {
 public:
  explicit HeadlessTimer(HeadlessPlatform& platform);
  void SetInterval(int ms) override;
  void SetEnabled(bool e) override;
  // Milliseconds on the platform's clock.
  long long due = 0;

 private:
  void Restart();
  HeadlessPlatform& clock_;
};

// Reads uncompressed Windows bitmaps pixel for pixel; PNG, GIF and JPEG
// pictures become opaque pictures of their size (their pixels matter only
// for shapes, which a scenario does not look at).
class HeadlessPictureDecoder : public IPictureDecoder {
 public:
  bool Decode(const std::string& path, Bitmap32& out) override;
};

// Browsers report their navigations on Pump, after the call that asked
// for them has returned, as the web engine does from its main loop.
class HeadlessPlatform : public fake::FakePlatform {
 public:
  HeadlessPlatform() { asynchronous = true; }
  std::unique_ptr<IWindow> CreateWindow() override;
  std::unique_ptr<IImageControl> CreateImageControl() override;
  std::unique_ptr<ILabelControl> CreateLabel() override;
  std::unique_ptr<IEditControl> CreateEdit(EditKind kind) override;
  std::unique_ptr<IBrowser> CreateBrowser() override;
  std::unique_ptr<IWebPanel> CreateWebPanel(IWindow& host) override;
  std::unique_ptr<ITimer> CreateTimer() override;
  IPictureDecoder& PictureDecoder() override { return decoder_; }

  // The clock, in milliseconds since the platform was made.
  long long Now() const { return now_; }
  // Moves the clock on by ms, running every timer that falls due on the
  // way, in the order they fall due (a timer due at the same moment as
  // another runs after it). Answers how many ran.
  int AdvanceTime(long long ms);
  // Lets what the engine reports later happen, then lets anchored
  // controls follow their parents' sizes.
  void Settle();

 private:
  long long now_ = 0;
  HeadlessPictureDecoder decoder_;
};

}  // namespace ambrelet::headless
