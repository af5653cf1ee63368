/*
 * Draws skin pictures on a Canvas, a Bitmap32 of opaque ARGB pixels that starts in one fill colour
 * (the key colour unless another is given), and encodes it as a 24-bit BMP. Set drops points
 * outside the picture, and Fill and Rounded clip their ranges and draw through Set, with Rounded
 * shading each row between two colours. WindowSkin, PanelSkin and ButtonFace layer rounded frames,
 * bands and content rectangles; each later call overdraws earlier ones, so the order of calls
 * decides what shows.
 */
#include "apps/ambrelet/Pictures.h"

#include "base/BmpWriter.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace ambrelet::cli {

namespace {

// Blends a toward b by t and rounds half up: 40 toward 24 at t=0.5 gives 32.5, then 32.
Rgb Mix(Rgb a, Rgb b, double t) {
  auto m = [t](int x, int y) { return static_cast<std::uint8_t>(x + (y - x) * t + 0.5); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

constexpr Rgb kBorder{12, 18, 28};
constexpr Rgb kFrameTop{40, 58, 84};
constexpr Rgb kFrameBottom{24, 33, 48};
constexpr Rgb kAccent{232, 140, 48};
constexpr Rgb kContent{236, 240, 245};
constexpr Rgb kWhite{255, 255, 255};

// Alpha is always 0xFF, so every drawn pixel is opaque.
std::uint32_t Pixel(Rgb c) {
  return 0xFF000000u | static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

}  // namespace

Canvas::Canvas(int width, int height, Rgb fill) : w_(width), h_(height), px_(width, height) {
  px_.Clear(Pixel(fill));
}

void Canvas::Set(int x, int y, Rgb c) {
  if (x >= 0 && x < w_ && y >= 0 && y < h_) px_.SetPixel(x, y, Pixel(c));
}

// Covers x0 to x1 and y0 to y1 with the ends excluded, clipped to the picture.
void Canvas::Fill(int x0, int y0, int x1, int y1, Rgb c) {
  for (int y = std::max(0, y0); y < std::min(h_, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(w_, x1); ++x) Set(x, y, c);
}

// Each pixel is clamped to the rectangle shrunk by radius and drawn if it lies within radius of
// that nearest point, which gives quarter-circle corners and straight edges. The colour runs from
// top at y0 to just short of bottom at the last row, and max(1, ...) avoids dividing by zero for
// an empty height.
void Canvas::Rounded(int x0, int y0, int x1, int y1, int radius, Rgb top, Rgb bottom) {
  for (int y = std::max(0, y0); y < std::min(h_, y1); ++y) {
    const Rgb c = Mix(top, bottom, static_cast<double>(y - y0) / std::max(1, y1 - y0));
    for (int x = std::max(0, x0); x < std::min(w_, x1); ++x) {
      const int cx = std::clamp(x, x0 + radius, x1 - 1 - radius);
      const int cy = std::clamp(y, y0 + radius, y1 - 1 - radius);
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) Set(x, y, c);
    }
  }
}

std::string Canvas::Bmp() const { return EncodeBmp24(px_); }

// Drawn in order: dark outer edge, gradient frame inset 2 pixels, accent line two pixels high at
// title_h, an optional tool band, then the content area from title_h + bar_h to height - status_h.
Canvas WindowSkin(int width, int height, int title_h, int bar_h, int status_h) {
  Canvas c(width, height);
  c.Rounded(0, 0, width, height, 18, kBorder, kBorder);
  c.Rounded(2, 2, width - 2, height - 2, 16, kFrameTop, kFrameBottom);
  c.Fill(12, title_h, width - 12, title_h + 2, kAccent);
  if (bar_h > 0) c.Fill(10, title_h + 4, width - 10, title_h + bar_h, Mix(kFrameTop, kWhite, 0.08));
  const int top = title_h + bar_h;
  // This dark rectangle reaches 2 pixels past the content area on every side, so once the content
  // is drawn over it a thin dark outline remains.
  c.Fill(10, top - 2, width - 10, height - status_h + 2, kBorder);
  c.Fill(12, top, width - 12, height - status_h, kContent);
  return c;
}

Canvas PanelSkin(int width, int height) {
  Canvas c(width, height);
  c.Rounded(0, 0, width, height, 14, kBorder, kBorder);
  c.Rounded(2, 2, width - 2, height - 2, 12, Mix(kFrameTop, kWhite, 0.1), kFrameBottom);
  c.Fill(10, 32, width - 10, 34, kAccent);
  c.Fill(10, 38, width - 10, height - 10, kBorder);
  c.Fill(12, 40, width - 12, height - 12, kContent);
  return c;
}

// looks.at throws std::out_of_range for a state it does not hold; an unknown glyph leaves the face
// without ink.
Canvas ButtonFace(const std::string& glyph, const std::string& state, int size) {
  struct Look {
    Rgb top, bottom, ink;
  };
  static const std::map<std::string, Look> looks = {
      {"", {{70, 98, 136}, {44, 62, 90}, {245, 248, 252}}},
      {"_over", {{238, 160, 76}, {196, 110, 32}, kWhite}},
      {"_down", {{28, 56, 86}, {20, 40, 62}, {200, 230, 240}}},
      {"_off", {{128, 132, 138}, {104, 108, 114}, {176, 180, 186}}},
  };
  const Look& look = looks.at(state);
  Canvas c(size, size);
  c.Rounded(0, 0, size, size, size / 4, kBorder, kBorder);
  c.Rounded(1, 1, size - 1, size - 1, size / 4 - 1, look.top, look.bottom);
  // Shifts the glyph one pixel right and down.
  const int o = state == "_down" ? 1 : 0;  // a pressed face sinks a little
  const double s = size;
  auto at = [&](double fx, double fy, Rgb ink) {
    // fx comes from (xi + 0.5) / s, so fx * s truncates back to xi and the ink lands on the pixel
    // tested, plus the pressed offset.
    c.Set(static_cast<int>(fx * s) + o, static_cast<int>(fy * s) + o, ink);
  };
  // Glyphs drawn as filled shapes in unit coordinates.
  for (int yi = 0; yi < size; ++yi) {
    for (int xi = 0; xi < size; ++xi) {
      // Pixel centres in unit coordinates: with size 32, xi 0 gives 0.015625.
      const double x = (xi + 0.5) / s, y = (yi + 0.5) / s;
      bool ink = false;
      // A triangle pointing left: its tip is at x 0.3 and it widens by 0.75 per unit to a
      // half-height of 0.27 at x 0.66.
      if (glyph == "back") ink = x > 0.3 && x < 0.66 && std::abs(y - 0.5) < (x - 0.3) * 0.75;
      else if (glyph == "forward") ink = x > 0.34 && x < 0.7 && std::abs(y - 0.5) < (0.7 - x) * 0.75;
      else if (glyph == "home")
        ink = (y > 0.22 && y < 0.5 && std::abs(x - 0.5) < (y - 0.22) * 1.0) ||
              (y >= 0.5 && y < 0.76 && x > 0.33 && x < 0.67);
      else if (glyph == "close")
        ink = x > 0.28 && x < 0.72 && y > 0.28 && y < 0.72 &&
              (std::abs(x - y) < 0.07 || std::abs(x + y - 1) < 0.07);
      else if (glyph == "move")
        ink = (std::abs(x - 0.5) < 0.05 && y > 0.2 && y < 0.8) || (std::abs(y - 0.5) < 0.05 && x > 0.2 && x < 0.8);
      else if (glyph == "menu")
        ink = x > 0.27 && x < 0.73 &&
              (std::abs(y - 0.32) < 0.045 || std::abs(y - 0.5) < 0.045 || std::abs(y - 0.68) < 0.045);
      if (ink) at(x, y, look.ink);
    }
  }
  return c;
}

}  // namespace ambrelet::cli
