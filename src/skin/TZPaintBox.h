#pragma once
// What the painted top-level window (TZForm) and the painted child
// (TZFrame) share: a source picture (Bitmap) drawn into an off-screen
// buffer by an ordered list of paint stages, and reaching the screen in
// one copy. The window itself is a port (IWidget + ISkinSurface); this
// class listens to it through Listener(), which the constructor hands to
// the port.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ports/Widgets.h"
#include "base/Bitmap32.h"

namespace ambrelet {

enum class TScaleMode { smNormal, smStretch, smScale, smResize };

enum StageKind : std::uint32_t {
  kStageCustom = 1,
  kStageClearBuffer = 2,
  kStageClearBackground = 3,
  kStageDrawBitmap = 4,
  kStageDrawLayers = 5,
  kStageControlFrame = 6,
  kStageBitmapFrame = 7,
};

struct PaintStage {
  bool design_time = false;
  bool run_time = false;
  std::uint32_t kind = 0;
  std::uint32_t parameter = 0;
};

// Bitmap-to-client mapping: scales in 16.16 fixed point, shifts in pixels.
struct BitmapTransform {
  std::int32_t scale_x = 65536, scale_y = 65536;
  std::int32_t shift_x = 0, shift_y = 0;
  std::int32_t rev_scale_x = 65536, rev_scale_y = 65536;
  bool operator==(const BitmapTransform&) const = default;
};

// N(x): nearest integer, ties to the even one.
int RoundHalfEven(double x);

class TZPaintBox {
 public:
  // How far the buffer may exceed the client area, and its growth step.
  static constexpr int kBufferSlack = 40;
  // The largest side the buffer takes (the largest picture the decoder
  // reads); a larger client area is drawn only up to it.
  static constexpr int kMaxSide = 16384;

  virtual ~TZPaintBox();
  TZPaintBox(const TZPaintBox&) = delete;
  TZPaintBox& operator=(const TZPaintBox&) = delete;

  // The source picture. Changing its contents reaches NotifyChanged, its
  // size BitmapSizeChanged.
  Bitmap32& Bitmap() { return bitmap_; }
  const Bitmap32& Bitmap() const { return bitmap_; }
  void SetBitmap(const Bitmap32& picture);

  float Scale() const { return scale_; }
  // Below 0.001 becomes 0.001.
  void SetScale(float scale);
  TScaleMode ScaleMode() const { return scale_mode_; }
  void SetScaleMode(TScaleMode mode);
  float OffsetHorz() const { return offset_horz_; }
  float OffsetVert() const { return offset_vert_; }
  void SetOffsetHorz(float value);
  void SetOffsetVert(float value);
  // Background where the bitmap does not reach; default button face.
  Colour Color() const { return color_; }
  void SetColor(Colour colour);
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool on) { auto_size_ = on; }

  bool BufferReady() const { return buffer_ready_; }
  bool GeometryReady() const { return geometry_ready_; }
  const Bitmap32& Buffer() const { return buffer_; }
  std::vector<PaintStage>& PaintStages() { return stages_; }

  // The cached bitmap rectangle and transform, rebuilt when stale.
  Rect BitmapRect();
  BitmapTransform Transform();
  Rect ComputeBitmapRect() const;
  Size ComputeBitmapSize() const;
  // (0, 0, width, height) of the client area.
  Rect GetClientArea() const { return {0, 0, client_.width, client_.height}; }

  // Drops the composed image and asks the window to repaint.
  void Invalidate();
  // Moves or resizes the window; the size handling runs at once.
  void SetBounds(const Rect& bounds);
  // After the window's settings were read: stages may be added.
  void Loaded();
  void BeginUpdate() { ++update_count_; }
  void EndUpdate() {
    if (update_count_ > 0) --update_count_;
  }

  // Events (all optional).
  std::function<void(const MouseEvent&)> OnMouseDown;
  std::function<void(const MouseEvent&)> OnMouseUp;
  std::function<void(ShiftState, int, int)> OnMouseMove;
  std::function<void()> OnMouseEnter;
  std::function<void()> OnMouseLeave;
  // Left button pressed and released inside; raised before OnMouseUp.
  std::function<void()> OnClick;
  std::function<void()> OnChange;
  std::function<void()> OnBitmapResize;
  std::function<void()> OnInitStages;
  std::function<void()> OnGDIOverlay;
  std::function<void(Bitmap32& buffer, unsigned stage)> OnPaintStage;

  // What the adapter reports reaches the window through this listener
  // (tests drive it the same way).
  ISurfaceListener& Listener() { return listener_; }

 protected:
  TZPaintBox(IWidget& widget, ISkinSurface& surface);

  IWidget& Widget() const { return widget_; }
  // The window's own handling of what the adapter reports.
  virtual const Bitmap32* Paint(int width, int height);
  virtual void MouseDown(const MouseEvent& e);
  virtual void MouseUp(const MouseEvent& e);
  virtual void MouseMove(ShiftState shift, int x, int y);
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void Click();
  virtual void Resize(int width, int height);

  ISkinSurface& Surface() const { return surface_; }

  virtual void RenderBuffer();
  // True when the run-time stages (of the kinds set up by default, with no
  // handlers) would only copy an opaque bitmap of exactly the client size
  // onto it: then Paint hands out the bitmap itself, with no buffer and no
  // copy (a skin rebuilt at every size of a resize).
  bool BitmapIsTheImage();
  virtual void RenderOverlay();
  virtual void BitmapSizeChanged();
  virtual void FireInitStages();
  virtual void ScaleChangedHook() {}
  virtual void SetupDefaultStages();
  virtual void NotifyChanged() = 0;
  // The client area got a new size (already stored).
  virtual void SizeChanged() = 0;
  virtual void StageBitmapFrame(Bitmap32& buffer, unsigned stage);
  virtual void StageClearBackground(Bitmap32& buffer, unsigned stage);
  virtual void StageClearBuffer(Bitmap32& buffer, unsigned stage);
  virtual void StageControlFrame(Bitmap32& buffer, unsigned stage);
  virtual void StageCustom(Bitmap32& buffer, unsigned stage);
  virtual void StageDrawBitmap(Bitmap32& buffer, unsigned stage);
  virtual void StageDrawLayers(Bitmap32& buffer, unsigned stage);

  // Grows the buffer with slack, shrinks it when far too large.
  void ResizeBuffer();
  void DropCache() { geometry_ready_ = false; }
  void UpdateCache();

  int update_count_ = 0;
  bool buffer_ready_ = false;
  bool geometry_ready_ = false;

 private:
  class SurfaceListener : public ISurfaceListener {
   public:
    explicit SurfaceListener(TZPaintBox& box) : box_(box) {}
    const Bitmap32* OnPaint(int w, int h) override { return box_.Paint(w, h); }
    void OnMouseDown(const MouseEvent& e) override { box_.MouseDown(e); }
    void OnMouseUp(const MouseEvent& e) override { box_.MouseUp(e); }
    void OnMouseMove(ShiftState s, int x, int y) override { box_.MouseMove(s, x, y); }
    void OnMouseEnter() override { box_.MouseEnter(); }
    void OnMouseLeave() override { box_.MouseLeave(); }
    void OnClick() override { box_.Click(); }
    void OnResize(int w, int h) override { box_.Resize(w, h); }

   private:
    TZPaintBox& box_;
  };

  SurfaceListener listener_{*this};
  IWidget& widget_;
  ISkinSurface& surface_;
  Bitmap32 buffer_;
  Bitmap32 bitmap_;
  std::vector<PaintStage> stages_;
  Size client_;
  float scale_ = 1.0f;
  TScaleMode scale_mode_ = TScaleMode::smNormal;
  float offset_horz_ = 0, offset_vert_ = 0;
  Colour color_ = kColourBtnFace;
  bool auto_size_ = false;
  Rect bitmap_rect_;
  BitmapTransform transform_;
};

}  // namespace ambrelet
