#pragma once
// The skin picture of one skinned window: which picture file it shows,
// how its alpha is derived, and how the window stretches it.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ports/Geometry.h"
#include "base/Bitmap32.h"

namespace ambrelet {

class KMediaList;

class KGraphic {
 public:
  // What DirtyFlags holds: what GetPrepared must redo first.
  enum : std::uint8_t {
    kDirtyReload = 1,
    kDirtyAlpha = 2,
    kDirtySpare = 4,
    kDirtyUnused = 8,
    kDirtyAll = 15,
  };

  // Pictures come from media, or from the process-wide cache when null.
  explicit KGraphic(KMediaList* media = nullptr);

  // The picture after alpha processing, processed on demand. Do not hold
  // on to it beyond the next change.
  const Bitmap32& GetPrepared();

  const std::string& PictureName() const { return picture_name_; }
  // Ignores an empty name and the current name (compared exactly).
  void SetPictureName(const std::string& name);
  // A mask picture for alpha mode 2; stored only.
  const std::string& MaskName() const { return mask_name_; }
  void SetMaskName(const std::string& name) { mask_name_ = name; }

  bool StretchParts() const { return stretch_parts_; }
  void SetStretchParts(bool on);

  // 0 opaque, 1 own intensity, 2 mask intensity, 3 bottom-left colour
  // transparent, 4 key colour transparent.
  std::uint8_t AlphaMode() const { return alpha_mode_; }
  void SetAlphaMode(std::uint8_t mode);

  // A project colour (red in bits 0..7) or a system colour.
  Colour KeyColor() const { return key_color_; }
  void SetKeyColor(Colour colour);

  std::uint8_t DirtyFlags() const { return dirty_flags_; }

  // The fixed border of nine-part stretching, in picture coordinates.
  // Written directly by its users; writing it does not notify.
  Rect InnerRect{10, 10, 30, 30};

  // Called on every change that concerns the window; set by the window.
  std::function<void()> OnSkinChange;

  // (61 R + 174 G + 21 B) >> 8.
  static std::uint8_t Intensity(std::uint32_t argb);

 private:
  KMediaList& Media() const;
  void ApplyAlphaMode();
  void Notify() {
    if (OnSkinChange) OnSkinChange();
  }

  KMediaList* media_;
  std::string picture_name_;
  std::string mask_name_;
  bool stretch_parts_ = false;
  Bitmap32 prepared_;
  std::uint8_t dirty_flags_ = kDirtyAll;
  std::uint8_t alpha_mode_ = 0;
  Colour key_color_ = 0;
};

}  // namespace ambrelet
