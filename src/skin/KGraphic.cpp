/*
 * Turns a named picture from the cache into the skin a window draws, deriving alpha by one of five
 * rules. Each setter records what must be redone in dirty_flags_ and calls Notify. GetPrepared
 * then reloads and reprocesses only as those flags demand, so changes take effect at the next
 * GetPrepared call. The prepared picture lives in this object and is replaced on each reload.
 */
#include "skin/KGraphic.h"

#include <algorithm>
#include <utility>

#include "skin/KMediaList.h"

namespace ambrelet {

KGraphic::KGraphic(KMediaList* media) : media_(media) {}

// A null media falls back to the process-wide cache.
KMediaList& KGraphic::Media() const { return media_ ? *media_ : ambrelet::Media(); }

std::uint8_t KGraphic::Intensity(std::uint32_t argb) {
  const std::uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  // The weights sum to 256, so white gives 255 and black gives 0. For example, pure green gives
  // 174 × 255 >> 8 = 173.
  return static_cast<std::uint8_t>((61 * r + 174 * g + 21 * b) >> 8);
}

void KGraphic::SetPictureName(const std::string& name) {
  if (name.empty() || name == picture_name_) return;
  picture_name_ = name;
  // A new picture needs both a reload and the alpha step, so every flag is set.
  dirty_flags_ = kDirtyAll;
  Notify();
}

void KGraphic::SetStretchParts(bool on) {
  // Stretching affects only drawing, so no dirty flag is set.
  if (on == stretch_parts_) return;
  stretch_parts_ = on;
  Notify();
}

void KGraphic::SetAlphaMode(std::uint8_t mode) {
  if (mode == alpha_mode_) return;
  alpha_mode_ = mode;
  dirty_flags_ = kDirtyAll;
  Notify();
}

void KGraphic::SetKeyColor(Colour colour) {
  if (colour == key_color_) return;
  key_color_ = colour;
  // The key colour matters only to mode 4. In other modes it is stored without forcing
  // reprocessing.
  if (alpha_mode_ == 4) dirty_flags_ = kDirtyAll;
  Notify();
}

const Bitmap32& KGraphic::GetPrepared() {
  // Without a picture name, the prepared picture is returned as it stands.
  if (picture_name_.empty()) return prepared_;
  prepared_.SetDrawMode(DrawMode::dmOpaque);
  // kDirtyUnused plays no part here. When none of the other three flags is set, the current
  // prepared picture is returned.
  if ((dirty_flags_ & (kDirtyReload | kDirtyAlpha | kDirtySpare)) == 0) return prepared_;
  if (dirty_flags_ & kDirtyReload) {
    // A reload replaces the prepared picture, and the alpha step below must follow it.
    prepared_ = Media().LookupPicture(picture_name_);
    prepared_.SetDrawMode(DrawMode::dmOpaque);
    dirty_flags_ &= static_cast<std::uint8_t>(~kDirtyReload);
  }
  if (dirty_flags_ & kDirtyAlpha) {
    ApplyAlphaMode();
    dirty_flags_ &= static_cast<std::uint8_t>(~kDirtyAlpha);
    // Most modes change alpha only: the cache need not keep a second copy.
    Media().ShareColours(picture_name_, prepared_);
  }
  // kDirtySpare is cleared even though no step here depends on it.
  dirty_flags_ &= static_cast<std::uint8_t>(~kDirtySpare);
  return prepared_;
}

void KGraphic::ApplyAlphaMode() {
  const std::size_t n = static_cast<std::size_t>(prepared_.Width()) * prepared_.Height();
  std::uint32_t* px = nullptr;
  // Mode 0 leaves px null until it knows it must write, so an already opaque picture is never
  // written.
  if (alpha_mode_ != 0) px = prepared_.Bits();
  switch (alpha_mode_) {
    case 0: {
      // Most pictures are opaque already: then the cached pixels are
      // shared rather than copied.
      const std::uint32_t* in = std::as_const(prepared_).Bits();
      if (std::all_of(in, in + n, [](std::uint32_t p) { return (p >> 24) == 0xFF; })) break;
      px = prepared_.Bits();
      for (std::size_t i = 0; i < n; ++i) px[i] |= 0xFF000000u;
      break;
    }
    case 1:
    case 2: {
      // The source is copied first: a sweep may free it, and for mode 1
      // it is the picture we are about to change.
      const Bitmap32 source = Media().LookupPicture(alpha_mode_ == 1 ? picture_name_ : mask_name_);
      // The prepared picture takes the source's size, so the loop count m fits both.
      prepared_.SetSize(source.Width(), source.Height());
      px = prepared_.Bits();
      const std::size_t m = static_cast<std::size_t>(source.Width()) * source.Height();
      const std::uint32_t* src = source.Bits();
      for (std::size_t i = 0; i < m; ++i)
        px[i] = (px[i] & 0x00FFFFFFu) | (std::uint32_t{Intensity(src[i])} << 24);
      prepared_.Changed();
      break;
    }
    case 3: {
      // An empty picture has no bottom-left pixel to read.
      if (n == 0) break;
      for (std::size_t i = 0; i < n; ++i) px[i] |= 0xFF000000u;
      // The key is the bottom-left pixel's colour, read after every alpha was forced to 255.
      const std::uint32_t key = prepared_.Pixel(0, prepared_.Height() - 1) & 0x00FFFFFFu;
      for (std::size_t i = 0; i < n; ++i)
        if ((px[i] & 0x00FFFFFFu) == key) px[i] = 0x0000FF00u;
      break;
    }
    case 4: {
      prepared_.BeginUpdate();
      const std::uint32_t key = ColourToArgb(key_color_) & 0x00FFFFFFu;
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t rgb = px[i] & 0x00FFFFFFu;
        // Key-coloured pixels get alpha 0 and keep their colour; every other pixel is made opaque.
        px[i] = rgb == key ? rgb : (rgb | 0xFF000000u);
      }
      prepared_.EndUpdate();
      prepared_.Changed();
      break;
    }
    default:
      // Unknown modes leave the picture as loaded.
      break;
  }
}

}  // namespace ambrelet
