#pragma once
// The skin pictures "ambrelet new" writes: drawn by our own code on a small
// canvas and saved as 24-bit BMP. Magenta (16711935 in project files) is
// the key colour that becomes transparent.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Bitmap32.h"

namespace ambrelet::cli {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kKeyColour{255, 0, 255};

class Canvas {
 public:
  Canvas(int width, int height, Rgb fill = kKeyColour);
  int Width() const { return w_; }
  int Height() const { return h_; }
  void Set(int x, int y, Rgb c);
  void Fill(int x0, int y0, int x1, int y1, Rgb c);
  // A rounded rectangle, coloured from top to bottom between two colours.
  void Rounded(int x0, int y0, int x1, int y1, int radius, Rgb top, Rgb bottom);
  // The whole picture as a 24-bit BMP file.
  std::string Bmp() const;

 private:
  int w_, h_;
  Bitmap32 px_;
};

// The main window: a rounded frame, title band, tool band, and a light
// content area (x0, y0, x1, y1) for the web view.
Canvas WindowSkin(int width, int height, int title_h, int bar_h, int status_h);
// A panel: rounded frame with a title band and a content area.
Canvas PanelSkin(int width, int height);
// One face of a square button with a glyph ("back", "forward", "home",
// "close", "move", "menu"); state is "", "_over", "_down" or "_off".
Canvas ButtonFace(const std::string& glyph, const std::string& state, int size);

}  // namespace ambrelet::cli
