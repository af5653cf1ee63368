/*
 * Holds a picture as one row-major vector of width × height 32-bit pixels, each row reached at
 * offset y × width. No accessor checks its coordinates, so callers must keep x and y inside the
 * size.
 */
#pragma once
// A 32-bit ARGB picture: alpha in the top byte, then red, green, blue.

#include <cstdint>
#include <vector>

namespace ambrelet {

class Bitmap32 {
 public:
  Bitmap32() = default;
  Bitmap32(int width, int height) { SetSize(width, height); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }

  // Contents are undefined after a size change.
  void SetSize(int width, int height) {
    // Negative sizes clamp to 0. For example, SetSize(-3, 5) gives width 0 and height 5, so
    // Empty() is true and there are no pixels.
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    width_ = width;
    height_ = height;
    // Sets every pixel to 0. The size_t casts keep width × height from overflowing int.
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  }

  std::uint32_t* Bits() { return pixels_.data(); }
  const std::uint32_t* Bits() const { return pixels_.data(); }
  // Row y starts y × width pixels in. In a 100-wide picture, row 3 begins at index 300.
  std::uint32_t* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  const std::uint32_t* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  std::uint32_t Pixel(int x, int y) const { return Row(y)[x]; }
  void SetPixel(int x, int y, std::uint32_t argb) { Row(y)[x] = argb; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace ambrelet
