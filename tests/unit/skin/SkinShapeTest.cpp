/*
 * Tests conversion of a picture's alpha into a region made of one rectangle per run of inside
 * pixels in each row, compared against SlowRegion, a pixel-by-pixel reference. It also tests
 * NineParts, which splits a source picture into corners that keep their size and edges that
 * stretch, and the generated ellipse and rounded-rectangle regions.
 */
#include "skin/SkinShape.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ambrelet {
namespace {

// Puts alpha in the top byte over a fixed colour.
Bitmap32 WithAlpha(int w, int h, std::uint8_t alpha) {
  Bitmap32 b(w, h);
  b.Clear(static_cast<std::uint32_t>(alpha) << 24 | 0x336699);
  return b;
}

// Reference: the rule pixel by pixel.
std::vector<Rect> SlowRegion(const Bitmap32& p, int threshold) {
  std::vector<Rect> out;
  for (int y = 0; y < p.Height(); ++y) {
    int start = -1;
    for (int x = 0; x < p.Width(); ++x) {
      // The threshold is cut to a byte, so 300 acts as 44.
      const bool inside = (p.Pixel(x, y) >> 24) > static_cast<std::uint8_t>(threshold);
      if (inside && start < 0) start = x;
      if (!inside && start >= 0) {
        out.push_back({start, y, x, y + 1});
        start = -1;
      }
    }
    if (start >= 0) out.push_back({start, y, p.Width(), y + 1});
  }
  return out;
}

TEST(RegionFromAlpha, LeftHalfCutOutGivesOneRectanglePerRow) {
  Bitmap32 b = WithAlpha(100, 50, 255);
  // Alpha 0 on the left half leaves each row with one run from 50 to 100; rows are not merged.
  b.FillRect({0, 0, 50, 50}, 0x00FF00FF);
  const auto rects = RegionFromAlpha(b, 100);
  ASSERT_EQ(rects.size(), 50u);
  for (int y = 0; y < 50; ++y) EXPECT_EQ(rects[y], (Rect{50, y, 100, y + 1}));
}

TEST(RegionFromAlpha, ThresholdIsExclusive) {
  struct Case {
    int alpha, threshold;
    bool inside;
  } cases[] = {{100, 100, false}, {101, 100, true}, {0, 0, false}, {1, 0, true},
               {255, 255, false}, {255, 254, true}, {200, 300, true} /* 300 as a byte is 44 */};
  for (const Case& c : cases) {
    const auto rects = RegionFromAlpha(WithAlpha(3, 1, static_cast<std::uint8_t>(c.alpha)), c.threshold);
    EXPECT_EQ(rects.size(), c.inside ? 1u : 0u) << c.alpha << " vs " << c.threshold;
  }
}

TEST(RegionFromAlpha, RunsEndingAtTheRowEndAndSeveralRunsPerRow) {
  // 19 pixels (past the eight-pixel steps): in, in, out, in ... last in.
  Bitmap32 b = WithAlpha(19, 2, 0);
  for (int x : {0, 1, 3, 9, 10, 11, 12, 13, 14, 15, 16, 18}) b.SetPixel(x, 1, 0xFF000000);
  const auto rects = RegionFromAlpha(b, 0);
  // Row 0 is empty. In row 1, x 0–1, 3, 9–16 and 18 give four runs, the last ending at the row's
  // end, 19.
  const std::vector<Rect> want = {{0, 1, 2, 2}, {3, 1, 4, 2}, {9, 1, 17, 2}, {18, 1, 19, 2}};
  EXPECT_EQ(rects, want);
}

TEST(RegionFromAlpha, FineCheckerboardOutgrowsTheReservedList) {
  const int w = 64, h = 8;
  Bitmap32 b = WithAlpha(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = (y & 1); x < w; x += 2) b.SetPixel(x, y, 0xFF000000);
  const auto rects = RegionFromAlpha(b, 100);
  // Each row has 32 single-pixel runs.
  EXPECT_EQ(rects.size(), static_cast<std::size_t>(w / 2 * h));  // 256 > 16 * 8 - 2
  EXPECT_EQ(rects, SlowRegion(b, 100));
}

TEST(RegionFromAlpha, MatchesThePixelRuleOnNoise) {
  Bitmap32 b(97, 31);
  // A fixed seed makes the noise the same on every run.
  std::srand(7);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      // Long runs with occasional flips.
      const bool in = ((x / 7 + y) % 3 != 0) ^ (std::rand() % 11 == 0);
      // Outside pixels sit exactly at the threshold, so the exclusive comparison matters here.
      b.SetPixel(x, y, in ? 0xC8000000u : 0x64000000u);  // 200 and exactly 100
    }
  EXPECT_EQ(RegionFromAlpha(b, 100), SlowRegion(b, 100));
  EXPECT_TRUE(RegionFromAlpha(WithAlpha(10, 10, 0), 0).empty());
  // An alpha that never exceeds the threshold and an empty bitmap both give no rectangles.
  EXPECT_TRUE(RegionFromAlpha(Bitmap32(), 0).empty());
}

TEST(NineParts, CornersKeepTheirSizeEdgesStretch) {
  // Source 40 by 40 with inner rect 10,10–30,30 and target 100 by 60: corners stay 10 wide, so the
  // centre stretches 20 by 20 to 80 by 40.
  const auto parts = NineParts({40, 40}, {100, 60}, {10, 10, 30, 30}, false);
  const Rect want_dest[9] = {{0, 0, 10, 10},   {10, 0, 90, 10},  {90, 0, 100, 10},
                             {0, 10, 10, 50},  {10, 10, 90, 50}, {90, 10, 100, 50},
                             {0, 50, 10, 60},  {10, 50, 90, 60}, {90, 50, 100, 60}};
  const Rect want_src[9] = {{0, 0, 10, 10},  {10, 0, 30, 10},  {30, 0, 40, 10},
                            {0, 10, 10, 30}, {10, 10, 30, 30}, {30, 10, 40, 30},
                            {0, 30, 10, 40}, {10, 30, 30, 40}, {30, 30, 40, 40}};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(parts[i].dest, want_dest[i]) << i;
    EXPECT_EQ(parts[i].source, want_src[i]) << i;
  }
  EXPECT_EQ(parts[1].dest.Width(), 80);
  EXPECT_EQ(parts[4].dest.Width(), 80);
  EXPECT_EQ(parts[4].dest.Height(), 40);
}

TEST(NineParts, ChildFrameStopsOnePixelShortOnTheRightAndBottom) {
  // The right and bottom parts lose a pixel in both source and destination, while the top-left
  // corner is unchanged.
  const auto parts = NineParts({40, 40}, {100, 60}, {10, 10, 30, 30}, true);
  EXPECT_EQ(parts[2].source, (Rect{30, 0, 39, 10}));
  EXPECT_EQ(parts[2].dest, (Rect{90, 0, 99, 10}));
  EXPECT_EQ(parts[7].source, (Rect{10, 30, 30, 39}));
  EXPECT_EQ(parts[7].dest, (Rect{10, 50, 90, 59}));
  EXPECT_EQ(parts[8].dest, (Rect{90, 50, 99, 59}));
  EXPECT_EQ(parts[0].dest, (Rect{0, 0, 10, 10}));
}

TEST(ShapeRegions, EllipseAndRoundedRectangleStayInsideTheWindow) {
  for (const auto& rects : {EllipseRegion(200, 100), RoundRectRegion(200, 100, 10, 10)}) {
    ASSERT_FALSE(rects.empty());
    int covered_rows = 0;
    for (const Rect& r : rects) {
      EXPECT_GE(r.left, 0);
      EXPECT_LE(r.right, 200);
      EXPECT_FALSE(r.Empty());
      covered_rows += r.Height();
    }
    // The rectangle heights add up to exactly the window's 100 rows.
    EXPECT_EQ(covered_rows, 100);
  }
  const auto ellipse = EllipseRegion(200, 100);
  // Narrow at the top, full width through the middle.
  EXPECT_GT(ellipse.front().left, 60);
  bool full = false;
  for (const Rect& r : ellipse) full |= (r.left == 0 && r.right == 200);
  EXPECT_TRUE(full);
  const auto round = RoundRectRegion(200, 100, 10, 10);
  // The 10-pixel corner rounding indents the top row by between 1 and 5 pixels.
  EXPECT_GT(round.front().left, 0);
  EXPECT_LE(round.front().left, 5);
  // A zero width gives an empty region.
  EXPECT_TRUE(EllipseRegion(0, 10).empty());
}

}  // namespace
}  // namespace ambrelet
