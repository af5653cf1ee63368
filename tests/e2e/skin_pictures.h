#pragma once
// Skin pictures drawn by our own code for the demo, the end-to-end tests
// and the benchmarks: a framed window skin with rounded corners and a
// round hole in key colour, and four-state button faces.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/Bitmap32.h"
#include "base/BmpWriter.h"

namespace ambrelet::demo {

// Magenta; the same number as a project colour and as RGB.
inline constexpr Colour kKeyColour = 0xFF00FF;
inline constexpr std::uint32_t kKeyArgb = 0xFFFF00FF;
inline constexpr std::uint32_t kFrameArgb = 0xFF203060;
inline constexpr std::uint32_t kBodyArgb = 0xFFC8D8F0;
inline constexpr std::uint32_t kButtonArgb[4] = {0xFF3060C0, 0xFF30A040, 0xFFC03030, 0xFF808080};

// Inner rectangle for nine-part stretching of MainSkin(300, 200).
inline constexpr Rect kMainInner{40, 40, 260, 160};

inline bool InRoundRect(int x, int y, int w, int h, int radius) {
  const int cx = x < radius ? radius : (x >= w - radius ? w - radius - 1 : x);
  const int cy = y < radius ? radius : (y >= h - radius ? h - radius - 1 : y);
  const int dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= radius * radius;
}

// Key colour outside a rounded frame, a 12-pixel frame, a light body and
// a key-coloured hole of radius `hole` in the middle.
inline Bitmap32 MainSkin(int w = 300, int h = 200, int hole = 20) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t c = kKeyArgb;
      if (InRoundRect(x, y, w, h, 24)) c = kFrameArgb;
      if (x >= 12 && y >= 12 && x < w - 12 && y < h - 12) c = kBodyArgb;
      const int dx = x - w / 2, dy = y - h / 2;
      if (dx * dx + dy * dy < hole * hole) c = kKeyArgb;
      b.SetPixel(x, y, c);
    }
  return b;
}

inline Bitmap32 ButtonFace(int state, int w = 90, int h = 32) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, InRoundRect(x, y, w, h, 10) ? kButtonArgb[state] : kKeyArgb);
  return b;
}

// A 24-bit uncompressed BMP.
inline bool WriteBmp(const std::string& path, const Bitmap32& b) {
  const std::string bytes = EncodeBmp24(b);
  std::ofstream o(path, std::ios::binary);
  o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(o);
}

// Writes the demo's pictures into folder/Graphics.
inline void WriteDemoPictures(const std::string& folder) {
  const std::string g = folder + "/Graphics";
  std::filesystem::create_directories(g);
  WriteBmp(g + "/Main.bmp", MainSkin());
  const char* names[4] = {"ButtonNormal.bmp", "ButtonOver.bmp", "ButtonPressed.bmp", "ButtonDisabled.bmp"};
  for (int i = 0; i < 4; ++i) WriteBmp(g + "/" + names[i], ButtonFace(i));
}

}  // namespace ambrelet::demo
