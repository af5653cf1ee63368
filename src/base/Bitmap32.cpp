#include "base/Bitmap32.h"

#include <algorithm>
#include <cstring>

namespace ambrelet {

Bitmap32::Bitmap32(const Bitmap32& other)
    : width_(other.width_),
      height_(other.height_),
      pixels_(other.pixels_),
      draw_mode_(other.draw_mode_),
      master_alpha_(other.master_alpha_) {}

Bitmap32& Bitmap32::operator=(const Bitmap32& other) {
  if (this != &other) Assign(other);
  return *this;
}

void Bitmap32::SetSize(int width, int height) {
  if (Reshape(width, height, true)) Resized();
}

void Bitmap32::SetSizeToOverwrite(int width, int height) {
  if (Reshape(width, height, false)) Resized();
}

bool Bitmap32::Reshape(int width, int height, bool clear) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return false;
  width_ = width;
  height_ = height;
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // A picture that changes size again and again (the image of a window
  // being resized) keeps its storage while that is large enough and not
  // more than four times too large: fresh memory costs a page fault per
  // 4 KiB, more than filling it, and a new block in the middle of a drag
  // made that frame miss its tick. A picture that had storage reserves
  // twice what it needs; the reserve is not written, so its pages cost
  // nothing until a larger size uses them.
  const std::size_t room = pixels_ ? pixels_->capacity() : 0;
  if (pixels_ && pixels_.use_count() == 1 && room >= n && room / 4 <= n) {
    Pixels& kept = *pixels_;
    if (clear) std::fill(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(std::min(kept.size(), n)), 0u);
    kept.resize(n, 0u);
  } else {
    auto fresh = std::make_shared<Pixels>();
    if (pixels_) fresh->reserve(2 * n);
    fresh->resize(n, 0u);
    pixels_ = std::move(fresh);
  }
  return true;
}

void Bitmap32::Assign(const Bitmap32& other) {
  if (this == &other) return;
  draw_mode_ = other.draw_mode_;
  master_alpha_ = other.master_alpha_;
  SharePixels(other);
  Changed();
}

void Bitmap32::SharePixels(const Bitmap32& source) {
  if (this == &source) return;
  const bool resized = width_ != source.width_ || height_ != source.height_;
  width_ = source.width_;
  height_ = source.height_;
  pixels_ = source.pixels_;
  if (resized) Resized();
}

void Bitmap32::Resized() {
  if (OnResize) OnResize();
}

void Bitmap32::Changed() {
  if (update_count_ == 0 && OnChange) OnChange();
}

std::uint32_t* Bitmap32::Own() {
  if (!pixels_) return nullptr;
  if (pixels_.use_count() > 1) {
    const auto n = static_cast<std::ptrdiff_t>(width_) * height_;
    pixels_ = std::make_shared<Pixels>(pixels_->begin(), pixels_->begin() + n);
  }
  return pixels_->data();
}

void Bitmap32::Clear(std::uint32_t argb) {
  std::uint32_t* p = Own();
  if (p) std::fill(p, p + static_cast<std::size_t>(width_) * height_, argb);
}

void Bitmap32::FillRect(const Rect& rect, std::uint32_t argb) {
  const int l = std::max(rect.left, 0), r = std::min(rect.right, width_);
  const int t = std::max(rect.top, 0), b = std::min(rect.bottom, height_);
  if (l >= r || t >= b) return;
  for (int y = t; y < b; ++y) std::fill(Row(y) + l, Row(y) + r, argb);
}

namespace {

// Source coordinate of destination pixel i of n, sampling pixel centres:
// an unscaled copy maps every pixel onto itself.
inline int SourceIndex(int i, int n, int src_start, int src_len) {
  return src_start + static_cast<int>((static_cast<std::int64_t>(2 * i + 1) * src_len) / (2 * n));
}

inline std::uint32_t BlendPixel(std::uint32_t s, std::uint32_t d, unsigned master) {
  const unsigned sa = ((s >> 24) * master + 127) / 255;
  if (sa == 0) return d;
  if (sa == 255) return s;
  const unsigned ia = 255 - sa;
  auto ch = [&](int shift) {
    const unsigned sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
    return ((sc * sa + dc * ia + 127) / 255) << shift;
  };
  const unsigned da = d >> 24;
  const unsigned oa = sa + (da * ia + 127) / 255;
  return (oa << 24) | ch(16) | ch(8) | ch(0);
}

}  // namespace

void Bitmap32::StretchDraw(const Rect& dst, const Rect& src, const Bitmap32& source) {
  if (dst.Empty() || src.Empty() || source.Empty() || Empty()) return;
  const int dw = dst.Width(), dh = dst.Height();
  const int sw = src.Width(), sh = src.Height();
  const int x0 = std::max(dst.left, 0), x1 = std::min(dst.right, width_);
  const int y0 = std::max(dst.top, 0), y1 = std::min(dst.bottom, height_);
  if (x0 >= x1 || y0 >= y1) return;

  // Column map, computed once; -1 marks columns outside the source.
  std::vector<int> xmap(static_cast<std::size_t>(x1 - x0));
  bool contiguous = sw == dw;
  for (int x = x0; x < x1; ++x) {
    int sx = SourceIndex(x - dst.left, dw, src.left, sw);
    if (sx < 0 || sx >= source.width_) {
      sx = -1;
      contiguous = false;
    }
    xmap[static_cast<std::size_t>(x - x0)] = sx;
  }
  const bool opaque = source.draw_mode_ == DrawMode::dmOpaque;
  const unsigned master = source.master_alpha_;
  // An opaque, unscaled copy of all of source over all of this picture:
  // take its pixels as they are instead of copying them.
  if (opaque && &source != this && dst == Rect{0, 0, width_, height_} &&
      src == Rect{0, 0, source.width_, source.height_} && width_ == source.width_ &&
      height_ == source.height_) {
    pixels_ = source.pixels_;
    return;
  }

  int last_sy = -1;
  std::uint32_t* last_row = nullptr;
  for (int y = y0; y < y1; ++y) {
    const int sy = SourceIndex(y - dst.top, dh, src.top, sh);
    if (sy < 0 || sy >= source.height_) continue;
    std::uint32_t* out = Row(y) + x0;
    if (opaque && sy == last_sy && last_row) {
      // Enlarged rows repeat: copy the row already made.
      std::memcpy(out, last_row, static_cast<std::size_t>(x1 - x0) * 4);
      continue;
    }
    const std::uint32_t* in = source.Row(sy);
    if (opaque) {
      if (contiguous) {
        std::memcpy(out, in + xmap[0], static_cast<std::size_t>(x1 - x0) * 4);
      } else {
        for (std::size_t i = 0; i < xmap.size(); ++i)
          if (xmap[i] >= 0) out[i] = in[xmap[i]];
      }
      last_sy = sy;
      last_row = out;
    } else {
      for (std::size_t i = 0; i < xmap.size(); ++i)
        if (xmap[i] >= 0) out[i] = BlendPixel(in[xmap[i]], out[i], master);
    }
  }
}

void Bitmap32::Draw(int x, int y, const Bitmap32& source) {
  StretchDraw(Rect::FromBounds(x, y, source.width_, source.height_),
              {0, 0, source.width_, source.height_}, source);
}

std::uint32_t ColourToArgb(Colour colour) {
  if ((colour & kColourSystemFlag) == kColourSystemFlag) {
    // The light theme we paint with; unknown indices fall back to button face.
    switch (colour & 0xFF) {
      case 5:  // window
        return 0xFFFFFFFF;
      case 8:   // window text
      case 18:  // button text
        return 0xFF000000;
      case 16:  // button shadow
        return 0xFFA0A0A0;
      default:
        return 0xFFF0F0F0;
    }
  }
  const std::uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

}  // namespace ambrelet
