#pragma once
// A 32-bit ARGB picture: alpha in the top byte, then red, green, blue.
//
// Besides the pixels a picture carries how it is drawn onto another one
// (draw mode and master alpha) and two notifications: OnChange after its
// contents changed and OnResize after its size changed. An update bracket
// (BeginUpdate/EndUpdate) silences OnChange; EndUpdate does not notify.
// OnResize is raised even inside a bracket: whoever shows the picture must
// learn its new size.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/LargePages.h"
#include "platform/ports/Geometry.h"

namespace ambrelet {

enum class DrawMode {
  dmOpaque,  // copy every channel, alpha included
  dmBlend,   // blend over the target by the pixel's alpha times master alpha
};

class Bitmap32 {
 public:
  Bitmap32() = default;
  Bitmap32(int width, int height) { SetSize(width, height); }
  // Copies take the pixels, size, draw mode and master alpha; never the
  // notification handlers or the update bracket of the source.
  Bitmap32(const Bitmap32& other);
  // Keeps this picture's handlers; notifies like Assign.
  Bitmap32& operator=(const Bitmap32& other);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }

  // Every pixel is 0 after a size change (the storage is reused where it
  // fits); the same size again keeps the contents and does not notify.
  void SetSize(int width, int height);
  // SetSize for a caller about to write every pixel: after a size change
  // the pixels are left as the storage had them, not cleared.
  void SetSizeToOverwrite(int width, int height);
  // Copies pixels, size, draw mode and master alpha; raises OnResize when
  // the size changed, then OnChange.
  void Assign(const Bitmap32& other);
  // Takes the size and pixels of source, shared until either is written;
  // keeps this picture's draw mode and master alpha. Raises OnResize when
  // the size changed, not OnChange (as SetSize).
  void SharePixels(const Bitmap32& source);

  // Copies share their pixels until one of them is written: the writing
  // accessors take a copy of their own first.
  std::uint32_t* Bits() { return Own(); }
  const std::uint32_t* Bits() const { return pixels_ ? pixels_->data() : nullptr; }
  std::uint32_t* Row(int y) { return Own() + static_cast<std::size_t>(y) * width_; }
  const std::uint32_t* Row(int y) const { return Bits() + static_cast<std::size_t>(y) * width_; }
  std::uint32_t Pixel(int x, int y) const { return Row(y)[x]; }
  void SetPixel(int x, int y, std::uint32_t argb) { Row(y)[x] = argb; }

  // Fill the whole picture or the part of rect that lies inside it.
  void Clear(std::uint32_t argb);
  void FillRect(const Rect& rect, std::uint32_t argb);

  // Draws src_rect of source into dst_rect of this picture, nearest
  // neighbour, with the source's draw mode and master alpha. Pixels that
  // fall outside either picture are skipped.
  void StretchDraw(const Rect& dst_rect, const Rect& src_rect, const Bitmap32& source);
  // Draws the whole source unscaled with its top-left corner at (x, y).
  void Draw(int x, int y, const Bitmap32& source);

  DrawMode GetDrawMode() const { return draw_mode_; }
  void SetDrawMode(DrawMode mode) { draw_mode_ = mode; }
  std::uint8_t MasterAlpha() const { return master_alpha_; }
  void SetMasterAlpha(std::uint8_t alpha) { master_alpha_ = alpha; }

  // Notifications and their bracket.
  std::function<void()> OnChange;
  std::function<void()> OnResize;
  void BeginUpdate() { ++update_count_; }
  void EndUpdate() {
    if (update_count_ > 0) --update_count_;
  }
  int UpdateCount() const { return update_count_; }
  // Raises OnChange unless an update bracket is open.
  void Changed();

 private:
  void Resized();
  // Storage for width x height, cleared when clear; false: same size.
  bool Reshape(int width, int height, bool clear);
  std::uint32_t* Own();

  int width_ = 0;
  int height_ = 0;
  using Pixels = std::vector<std::uint32_t, LargePageAllocator<std::uint32_t>>;
  std::shared_ptr<Pixels> pixels_;
  DrawMode draw_mode_ = DrawMode::dmOpaque;
  std::uint8_t master_alpha_ = 255;
  int update_count_ = 0;
};

// System colours as project files may give them: 0xFF000000 | index.
inline constexpr Colour kColourSystemFlag = 0xFF000000u;
inline constexpr Colour kColourBtnFace = kColourSystemFlag | 15u;
inline constexpr Colour kColourWindow = kColourSystemFlag | 5u;

// A window-system colour (red in bits 0..7) as an opaque ARGB pixel;
// system colours are resolved to the fixed light theme we draw with.
std::uint32_t ColourToArgb(Colour colour);

inline std::uint32_t Argb(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

}  // namespace ambrelet
