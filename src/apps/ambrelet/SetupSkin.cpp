/*
 * Draws the default setup wizard skin: a 600 x 420 window picture and, for each of Back, Forward
 * and Cancel, four 80 x 48 button pictures, saved as 24-bit BMP files. A local Canvas holds
 * 0xRRGGBB pixels that all start magenta, and Fill paints every pixel a predicate accepts with a
 * colour computed from its position. WindowPixel chooses each window pixel from the layout's page
 * rectangle, and ButtonPicture puts a glyph on a shaded rounded face. WriteDefaultSetupSkin writes
 * the files under the names SetupSkinFiles lists.
 */
#include "apps/ambrelet/SetupSkin.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>

#include "base/Errors.h"

namespace ambrelet::cli {
namespace {

constexpr int kWidth = 600, kHeight = 420;
constexpr int kButtonWidth = 80, kButtonHeight = 48;
// Red and blue are both 0xFF, so this value reads the same in project order and in 0xRRGGBB order.
constexpr unsigned kMagenta = 0xFF00FF;

// 0xRRGGBB pixels.
struct Canvas {
  int w, h;
  std::vector<unsigned> px;
  // Every pixel starts as the magenta key colour, so whatever is not painted stays transparent.
  Canvas(int width, int height) : w(width), h(height), px(static_cast<std::size_t>(width * height), kMagenta) {}
  void Set(int x, int y, unsigned c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<std::size_t>(y * w + x)] = c;
  }
  // Visits every pixel of the canvas and asks the predicate about each one.
  void Fill(const std::function<bool(int, int)>& inside, const std::function<unsigned(int, int)>& colour) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (inside(x, y)) Set(x, y, colour(x, y));
  }
  void Save(const std::string& path) const {
    // BMP rows are padded to a multiple of four bytes: 80 pixels take 240 bytes as they are, while
    // 601 pixels would take 1803 bytes, padded to 1804.
    const int row = (w * 3 + 3) & ~3;
    // 54 bytes are the 14-byte file header and the 40-byte info header.
    const std::uint32_t size = 54u + static_cast<std::uint32_t>(row * h);
    std::string b(size, '\0');
    auto put = [&](std::size_t at, std::uint32_t v, int n) {
      for (int i = 0; i < n; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, size, 4);
    // Pixel data offset, info header size, width and height, one plane and 24 bits follow;
    // compression and the other fields stay 0 from the zero-filled buffer.
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(w), 4);
    put(22, static_cast<std::uint32_t>(h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, static_cast<std::uint32_t>(row * h), 4);
    for (int y = 0; y < h; ++y) {
      // Rows are stored bottom up, so canvas row 0 goes into the last line of the file.
      const std::size_t line = 54 + static_cast<std::size_t>((h - 1 - y) * row);
      for (int x = 0; x < w; ++x) {
        const unsigned c = px[static_cast<std::size_t>(y * w + x)];
        // Each pixel is stored as blue, green, red.
        b[line + static_cast<std::size_t>(x * 3)] = static_cast<char>(c & 0xFF);
        b[line + static_cast<std::size_t>(x * 3 + 1)] = static_cast<char>((c >> 8) & 0xFF);
        b[line + static_cast<std::size_t>(x * 3 + 2)] = static_cast<char>((c >> 16) & 0xFF);
      }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(b.data(), static_cast<std::streamsize>(b.size()));
    // A failed open or write leaves the stream failed, and an Error naming the path is thrown.
    if (!out) throw Error("Unable to write " + path);
  }
};

// Blends each channel with rounding: t=0 gives a and t=1 gives b.
unsigned Mix(unsigned a, unsigned b, double t) {
  auto ch = [&](int s) {
    const double v = ((a >> s) & 0xFF) * (1 - t) + ((b >> s) & 0xFF) * t;
    return static_cast<unsigned>(std::lround(v)) << s;
  };
  return ch(16) | ch(8) | ch(0);
}

// Like Canvas::Rounded, with x1 and y1 excluded: the pixel is clamped to the rectangle shrunk by r
// and must lie within r of that point. For the 600 x 420 window with r=28, pixel (0, 0) clamps to
// (28, 28), 1568 squared away against 784, so it is outside.
bool InRounded(int x, int y, int x0, int y0, int x1, int y1, int r) {
  if (x < x0 || y < y0 || x >= x1 || y >= y1) return false;
  const int cx = x < x0 + r ? x0 + r : (x >= x1 - r ? x1 - r - 1 : x);
  const int cy = y < y0 + r ? y0 + r : (y >= y1 - r ? y1 - r - 1 : y);
  const int dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= r * r;
}

// Project colours have red in the low byte; pictures want 0xRRGGBB.
unsigned Rgb(unsigned project) { return ((project & 0xFF) << 16) | (project & 0xFF00) | ((project >> 16) & 0xFF); }

// Checks in order: outside the rounded window gives magenta, then the page with its 4-pixel frame,
// the side band with rings, the light rim, and otherwise the body gradient. With the default
// layout the page spans x 132 to 572 and y 28 to 324.
unsigned WindowPixel(int x, int y, const SetupSkinLayout& l) {
  if (!InRounded(x, y, 0, 0, kWidth, kHeight, 28)) return kMagenta;
  const int pl = l.page_left, pt = l.page_top, pr = pl + l.page_width, pb = pt + l.page_height;
  // A frame round the page area.
  if (x >= pl - 4 && x < pr + 4 && y >= pt - 4 && y < pb + 4) {
    // The page colour is turned from project order to 0xRRGGBB: the default 0xF7F2EC becomes
    // 0xECF2F7.
    return (x >= pl && x < pr && y >= pt && y < pb) ? Rgb(l.page_colour) : 0xD9B48A;
  }
  // The side band with three rings.
  if (x >= 20 && x < 112 && y >= 24 && y < kHeight - 24) {
    for (int i = 0; i < 3; ++i) {
      // Ring centres lie at x 66 and y 96, 206 and 316, with radii 26 to 34.
      const int cx = 66, cy = 96 + i * 110;
      const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      if (d2 <= 34 * 34 && d2 >= 26 * 26) return 0xF2C14E;
    }
    return Mix(0x2E5E73, 0x1B3A4B, static_cast<double>(y) / kHeight);
  }
  // The body: a vertical gradient with a light rim.
  if (!InRounded(x, y, 3, 3, kWidth - 3, kHeight - 3, 25)) return 0x9CC3D1;
  return Mix(0x3F7D95, 0x204656, static_cast<double>(y) / kHeight);
}

enum class Glyph { Left, Right, Cross };

Canvas ButtonPicture(Glyph g, int state) {
  // state: 0 normal, 1 pointer over, 2 pressed, 3 disabled.
  const unsigned face[4] = {0xF2C14E, 0xF7D57F, 0xD49A2A, 0xB9B9B9};
  const unsigned ink[4] = {0x1B3A4B, 0x1B3A4B, 0x10242F, 0x858585};
  Canvas c(kButtonWidth, kButtonHeight);
  // A pressed button moves its glyph one pixel right and down.
  const int shift = state == 2 ? 1 : 0;
  c.Fill([&](int x, int y) { return InRounded(x, y, 0, 0, kButtonWidth, kButtonHeight, 14); },
         [&](int x, int y) {
           const bool rim = !InRounded(x, y, 2, 2, kButtonWidth - 2, kButtonHeight - 2, 12);
           // The 2-pixel rim is the face colour 35% toward black; inside, the face is lightened by
           // 25% at the top, fading to none at the bottom.
           return rim ? Mix(face[state], 0x000000, 0.35) : Mix(face[state], 0xFFFFFF, 0.25 * (1.0 - double(y) / kButtonHeight));
         });
  const int cx = kButtonWidth / 2 + shift, cy = kButtonHeight / 2 + shift;
  c.Fill(
      [&](int x, int y) {
        const int dx = x - cx, dy = y - cy;
        switch (g) {
          case Glyph::Right:
            // A triangle pointing right: at dx -9 it reaches 12 pixels above and below the centre,
            // narrowing to 0 at dx 9, with integer division.
            return dx >= -9 && dx <= 9 && std::abs(dy) <= (9 - dx) * 12 / 18 + 0;
          case Glyph::Left:
            return dx >= -9 && dx <= 9 && std::abs(dy) <= (dx + 9) * 12 / 18 + 0;
          case Glyph::Cross:
            // Two diagonals, each five pixels wide, inside a 21 x 21 square.
            return std::abs(dx) <= 10 && std::abs(dy) <= 10 && (std::abs(dx - dy) <= 2 || std::abs(dx + dy) <= 2);
        }
        return false;
      },
      [&](int, int) { return ink[state]; });
  return c;
}

}  // namespace

const std::vector<std::string>& SetupSkinFiles() {
  static const std::vector<std::string> files = {
      "SetupSkin.bmp",     "SetupBack.bmp",        "SetupBackOver.bmp",   "SetupBackDown.bmp",
      "SetupBackOff.bmp",  "SetupForward.bmp",     "SetupForwardOver.bmp", "SetupForwardDown.bmp",
      "SetupForwardOff.bmp", "SetupCancel.bmp",    "SetupCancelOver.bmp", "SetupCancelDown.bmp",
      "SetupCancelOff.bmp"};
  return files;
}

// folder is prefixed as given, so it must end with '/'. The first file that cannot be written
// throws, and files already written remain.
void WriteDefaultSetupSkin(const std::string& folder, const SetupSkinLayout& layout) {
  Canvas window(kWidth, kHeight);
  // The predicate accepts every pixel, so WindowPixel sets the whole picture, magenta corners
  // included.
  window.Fill([](int, int) { return true; }, [&](int x, int y) { return WindowPixel(x, y, layout); });
  window.Save(folder + "SetupSkin.bmp");
  const std::pair<const char*, Glyph> buttons[] = {{"Back", Glyph::Left}, {"Forward", Glyph::Right}, {"Cancel", Glyph::Cross}};
  const char* suffix[4] = {"", "Over", "Down", "Off"};
  for (const auto& [name, glyph] : buttons) {
    for (int state = 0; state < 4; ++state) {
      ButtonPicture(glyph, state).Save(folder + "Setup" + name + suffix[state] + ".bmp");
    }
  }
}

}  // namespace ambrelet::cli
