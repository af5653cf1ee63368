/*
 * Composes a window's picture: a source bitmap is mapped into the client area by the scale mode,
 * and an ordered list of paint stages draws it into an off-screen buffer that Paint hands to the
 * surface. Setters mark the cached geometry stale (DropCache) and report through the derived
 * NotifyChanged; Invalidate also marks the composed buffer stale and asks the widget to repaint.
 * The surface drives everything through the listener: each paint first catches up with the
 * reported size, then either returns the bitmap itself or renders the buffer only when it is
 * stale. UpdateCache must run before anything reads bitmap_rect_.
 */
#include "skin/TZPaintBox.h"

#include <algorithm>
#include <cmath>

namespace ambrelet {

// In the default rounding mode ties go to the even integer: 2.5 gives 2, 3.5 gives 4.
int RoundHalfEven(double x) { return static_cast<int>(std::nearbyint(x)); }

TZPaintBox::TZPaintBox(IWidget& widget, ISkinSurface& surface) : widget_(widget), surface_(surface) {
  // The buffer never notifies anyone: it stays in an update bracket.
  buffer_.BeginUpdate();
  // Both callbacks capture this; the destructor clears them.
  bitmap_.OnChange = [this] { NotifyChanged(); };
  bitmap_.OnResize = [this] { BitmapSizeChanged(); };
  SetupDefaultStages();
  const Rect b = widget_.GetBounds();
  // A negative bound size is stored as zero.
  client_ = {std::max(b.Width(), 0), std::max(b.Height(), 0)};
  // The listener is handed over last, once the stages and client size are set.
  surface_.SetSurfaceListener(&listener_);
}

TZPaintBox::~TZPaintBox() {
  // An open update bracket makes NotifyChanged do nothing during teardown.
  BeginUpdate();
  surface_.SetSurfaceListener(nullptr);
  bitmap_.OnChange = nullptr;
  bitmap_.OnResize = nullptr;
}

void TZPaintBox::SetupDefaultStages() {
  // Run-time order: background, control frame, bitmap, bitmap frame, layers; the stage's index in
  // this list is what handlers receive.
  stages_ = {
      {true, true, kStageClearBackground, 0},
      {true, false, kStageControlFrame, 0},
      {true, true, kStageDrawBitmap, 0},
      {true, false, kStageBitmapFrame, 0},
      {true, true, kStageDrawLayers, 0x80000000u},
  };
}

void TZPaintBox::SetBitmap(const Bitmap32& picture) {
  DropCache();
  bitmap_ = picture;
}

void TZPaintBox::SetScale(float scale) {
  // The negated test also turns NaN into 0.001.
  if (!(scale >= 0.001f)) scale = 0.001f;
  if (scale == scale_) return;
  DropCache();
  scale_ = scale;
  ScaleChangedHook();
  NotifyChanged();
}

void TZPaintBox::SetScaleMode(TScaleMode mode) {
  if (mode == scale_mode_) return;
  DropCache();
  scale_mode_ = mode;
  NotifyChanged();
}

void TZPaintBox::SetOffsetHorz(float value) {
  if (value == offset_horz_) return;
  DropCache();
  offset_horz_ = value;
  NotifyChanged();
}

void TZPaintBox::SetOffsetVert(float value) {
  if (value == offset_vert_) return;
  DropCache();
  offset_vert_ = value;
  NotifyChanged();
}

void TZPaintBox::SetColor(Colour colour) {
  // The colour does not move the bitmap, so the geometry cache is kept.
  if (colour == color_) return;
  color_ = colour;
  Invalidate();
}

Size TZPaintBox::ComputeBitmapSize() const {
  // An empty bitmap or a zero-sized client gives an empty size, so nothing is drawn.
  if (bitmap_.Empty() || client_.width <= 0 || client_.height <= 0) return {};
  const int bw = bitmap_.Width(), bh = bitmap_.Height();
  switch (scale_mode_) {
    case TScaleMode::smNormal:
      return {bw, bh};
    case TScaleMode::smStretch:
      return client_;
    // Fits the whole bitmap inside the client, keeping its aspect: a 100x100 bitmap in 400x260
    // gives rx 4, ry 2.6, so {260, 260}.
    case TScaleMode::smResize: {
      const float rx = static_cast<float>(client_.width) / static_cast<float>(bw);
      const float ry = static_cast<float>(client_.height) / static_cast<float>(bh);
      if (rx >= ry) return {RoundHalfEven(static_cast<float>(bw) * ry), client_.height};
      return {client_.width, RoundHalfEven(static_cast<float>(bh) * rx)};
    }
    case TScaleMode::smScale:
      // A 90x32 bitmap at scale 1.5 gives 135x48.
      return {RoundHalfEven(static_cast<float>(bw) * scale_), RoundHalfEven(static_cast<float>(bh) * scale_)};
  }
  return {};
}

Rect TZPaintBox::ComputeBitmapRect() const {
  if (bitmap_.Empty()) return {};
  const Size s = ComputeBitmapSize();
  return {0, 0, s.width, s.height};
}

namespace {
std::int32_t MulDivRound(std::int64_t a, std::int64_t b, std::int64_t c) {
  // The 64-bit product cannot overflow at these sizes; adding c/2 rounds to nearest. For rw 300,
  // bw 200: (19660800 + 100) / 200 = 98304, that is 1.5 in 16.16.
  return static_cast<std::int32_t>((a * b + c / 2) / c);
}
}  // namespace

void TZPaintBox::UpdateCache() {
  if (geometry_ready_) return;
  bitmap_rect_ = ComputeBitmapRect();
  transform_ = {};
  // The empty test keeps the divisions below from dividing by zero; otherwise the transform stays
  // the identity.
  if (!bitmap_rect_.Empty() && !bitmap_.Empty()) {
    const int bw = bitmap_.Width(), bh = bitmap_.Height();
    const int rw = bitmap_rect_.Width(), rh = bitmap_rect_.Height();
    transform_.shift_x = bitmap_rect_.left;
    transform_.shift_y = bitmap_rect_.top;
    transform_.scale_x = MulDivRound(rw, 65536, bw);
    transform_.scale_y = MulDivRound(rh, 65536, bh);
    transform_.rev_scale_x = MulDivRound(bw, 65536, rw);
    transform_.rev_scale_y = MulDivRound(bh, 65536, rh);
  }
  geometry_ready_ = true;
}

Rect TZPaintBox::BitmapRect() {
  UpdateCache();
  return bitmap_rect_;
}

BitmapTransform TZPaintBox::Transform() {
  UpdateCache();
  return transform_;
}

void TZPaintBox::Invalidate() {
  // Both the composed image and the geometry are dropped.
  buffer_ready_ = false;
  geometry_ready_ = false;
  widget_.Invalidate();
}

void TZPaintBox::SetBounds(const Rect& bounds) {
  buffer_ready_ = false;
  widget_.SetBounds(bounds);
  // Resize runs SizeChanged only when the size really differs.
  Resize(bounds.Width(), bounds.Height());
}

void TZPaintBox::Loaded() {
  buffer_ready_ = false;
  FireInitStages();
}

void TZPaintBox::FireInitStages() {
  if (OnInitStages) OnInitStages();
}

void TZPaintBox::BitmapSizeChanged() {
  // Auto-size takes the bitmap's size, scaled in smScale; a size rounding to zero leaves the
  // bounds alone.
  if (auto_size_ && !bitmap_.Empty()) {
    int w = bitmap_.Width(), h = bitmap_.Height();
    if (scale_mode_ == TScaleMode::smScale) {
      w = RoundHalfEven(static_cast<float>(w) * scale_);
      h = RoundHalfEven(static_cast<float>(h) * scale_);
    }
    if (w > 0 && h > 0) {
      const Rect b = widget_.GetBounds();
      SetBounds(Rect::FromBounds(b.left, b.top, w, h));
    }
  }
  // OnBitmapResize is raised only while an update bracket is open.
  if (update_count_ != 0 && OnBitmapResize) OnBitmapResize();
  DropCache();
  Invalidate();
}

void TZPaintBox::ResizeBuffer() {
  // The buffer grows by the size plus kBufferSlack and shrinks to the exact size only when more
  // than kBufferSlack too large. From 0x0 a 400x260 client gives 440x300; 400x260 again keeps it;
  // 300 wide then shrinks the width to 300.
  const int need_w = std::max(client_.width, 0), need_h = std::max(client_.height, 0);
  const int cur_w = buffer_.Width(), cur_h = buffer_.Height();
  if (cur_w == need_w && cur_h == need_h) return;
  int w = cur_w, h = cur_h;
  if (cur_w < need_w) w = need_w + kBufferSlack;
  if (cur_h < need_h) h = need_h + kBufferSlack;
  if (need_w < cur_w - kBufferSlack) w = need_w;
  if (need_h < cur_h - kBufferSlack) h = need_h;
  // A reallocated buffer holds no composed image.
  if (w != cur_w || h != cur_h) {
    buffer_.SetSize(w, h);
    buffer_ready_ = false;
  }
}

void TZPaintBox::RenderBuffer() {
  // Stages read bitmap_rect_ directly, so it must be fresh.
  UpdateCache();
  for (std::size_t i = 0; i < stages_.size(); ++i) {
    const PaintStage& s = stages_[i];
    // We never run inside a form designer: run-time stages only.
    if (!s.run_time) continue;
    const unsigned index = static_cast<unsigned>(i);
    switch (s.kind) {
      case kStageCustom: StageCustom(buffer_, index); break;
      case kStageClearBuffer: StageClearBuffer(buffer_, index); break;
      case kStageClearBackground: StageClearBackground(buffer_, index); break;
      case kStageDrawBitmap: StageDrawBitmap(buffer_, index); break;
      case kStageDrawLayers: StageDrawLayers(buffer_, index); break;
      case kStageControlFrame: StageControlFrame(buffer_, index); break;
      case kStageBitmapFrame: StageBitmapFrame(buffer_, index); break;
      // Unknown kinds are skipped.
      default: break;
    }
  }
  buffer_ready_ = true;
}

void TZPaintBox::RenderOverlay() {
  if (OnGDIOverlay) OnGDIOverlay();
}

void TZPaintBox::StageCustom(Bitmap32& buffer, unsigned stage) {
  if (OnPaintStage) OnPaintStage(buffer, stage);
}

void TZPaintBox::StageClearBuffer(Bitmap32& buffer, unsigned) { buffer.Clear(ColourToArgb(color_)); }

void TZPaintBox::StageClearBackground(Bitmap32& buffer, unsigned) {
  const std::uint32_t c = ColourToArgb(color_);
  // Without an opaque bitmap the whole buffer is cleared, since the bitmap may not cover what lies
  // below it.
  if (bitmap_.Empty() || bitmap_.GetDrawMode() != DrawMode::dmOpaque) {
    buffer.Clear(c);
    return;
  }
  const Rect r = bitmap_rect_;
  const int cw = client_.width, ch = client_.height;
  // Only the four bands outside the bitmap rectangle are filled; the bitmap stage covers the rest.
  // For a 400x260 client and rect 0,0,200,100 the top and left bands are empty, the bottom is
  // 0,100..400,260 and the right 200,0..400,100.
  if (r.left > 0 || r.right < cw || r.top > 0 || r.bottom < ch) {
    buffer.FillRect({0, 0, cw, r.top}, c);
    buffer.FillRect({0, r.bottom, cw, ch}, c);
    buffer.FillRect({0, r.top, r.left, r.bottom}, c);
    buffer.FillRect({r.right, r.top, cw, r.bottom}, c);
  }
}

void TZPaintBox::StageDrawBitmap(Bitmap32& buffer, unsigned) {
  if (bitmap_.Empty() || bitmap_rect_.Empty()) return;
  buffer.StretchDraw(bitmap_rect_, {0, 0, bitmap_.Width(), bitmap_.Height()}, bitmap_);
}

// No layers are ever added.
void TZPaintBox::StageDrawLayers(Bitmap32&, unsigned) {}

namespace {
// A dotted focus frame: every other pixel of the outline inverted.
void DottedFrame(Bitmap32& buffer, const Rect& r) {
  auto dot = [&](int x, int y) {
    // The XOR flips the colour channels and keeps alpha; points outside the buffer are skipped.
    if (x >= 0 && y >= 0 && x < buffer.Width() && y < buffer.Height() && ((x + y) & 1) == 0)
      buffer.SetPixel(x, y, buffer.Pixel(x, y) ^ 0x00FFFFFFu);
  };
  if (r.Empty()) return;
  for (int x = r.left; x < r.right; ++x) {
    dot(x, r.top);
    // A one-pixel-high rect would invert its only row twice and undo it.
    if (r.bottom - 1 != r.top) dot(x, r.bottom - 1);
  }
  // The side columns skip the first and last rows, which the row loop already took.
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    dot(r.left, y);
    if (r.right - 1 != r.left) dot(r.right - 1, y);
  }
}
}  // namespace

void TZPaintBox::StageControlFrame(Bitmap32& buffer, unsigned) { DottedFrame(buffer, GetClientArea()); }
void TZPaintBox::StageBitmapFrame(Bitmap32& buffer, unsigned) { DottedFrame(buffer, bitmap_rect_); }

bool TZPaintBox::BitmapIsTheImage() {
  // Any handler may draw, so the buffer is needed.
  if (OnPaintStage || OnGDIOverlay) return false;
  bool draws = false;
  for (const PaintStage& s : stages_) {
    if (!s.run_time) continue;
    if (s.kind == kStageDrawBitmap) {
      draws = true;
    } else if (s.kind != kStageClearBackground && s.kind != kStageDrawLayers) {
      return false;
    }
  }
  // bitmap_rect_ is compared below, so it is brought up to date first.
  UpdateCache();
  return draws && bitmap_.GetDrawMode() == DrawMode::dmOpaque && bitmap_.Width() == client_.width &&
         bitmap_.Height() == client_.height && bitmap_rect_ == GetClientArea() && !bitmap_.Empty();
}

const Bitmap32* TZPaintBox::Paint(int width, int height) {
  // A size we missed (the adapter reports the real one): catch up first,
  // so that image and outline match what is about to show.
  Resize(width, height);
  // A size change in Resize may rebuild the bitmap, so this test comes after it.
  if (BitmapIsTheImage()) {
    // The buffer is not needed while the bitmap is shown as it is.
    if (!buffer_.Empty()) buffer_.SetSize(0, 0);
    // The buffer no longer holds a composed image.
    buffer_ready_ = false;
    return &bitmap_;
  }
  ResizeBuffer();
  // A buffer still ready is reused; only the overlay runs again.
  if (!buffer_ready_) RenderBuffer();
  RenderOverlay();
  // An empty client or buffer leaves the surface nothing to show.
  if (client_.width <= 0 || client_.height <= 0 || buffer_.Empty()) return nullptr;
  return &buffer_;
}

void TZPaintBox::Resize(int width, int height) {
  // Sizes are clamped to 0..kMaxSide; a repeated size reaches SizeChanged only once.
  width = std::clamp(width, 0, kMaxSide);
  height = std::clamp(height, 0, kMaxSide);
  if (width == client_.width && height == client_.height) return;
  client_ = {width, height};
  SizeChanged();
}

// The mouse and click handlers only forward to the optional callbacks.
void TZPaintBox::MouseDown(const MouseEvent& e) {
  if (OnMouseDown) OnMouseDown(e);
}
void TZPaintBox::MouseUp(const MouseEvent& e) {
  if (OnMouseUp) OnMouseUp(e);
}
void TZPaintBox::MouseMove(ShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(shift, x, y);
}
void TZPaintBox::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter();
}
void TZPaintBox::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave();
}
void TZPaintBox::Click() {
  if (OnClick) OnClick();
}

}  // namespace ambrelet
