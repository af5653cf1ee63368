/*
 * Tests ReadPlainBmp, the decoder for uncompressed BMP files, against bytes built by test::MakeBmp
 * from a BmpSpec and a per-pixel function, and against what EncodeBmp24 writes. Each accepted file
 * must come out as opaque ARGB pixels with the top row first, whichever row order the file stores.
 * Each refused file must leave the caller's Bitmap32 exactly as it was, so the same bytes can go
 * on to another decoder.
 */
#include "base/BmpReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BmpWriter.h"
#include "support/BmpBytes.h"

namespace ambrelet {
namespace {

using test::BmpSpec;
using test::MakeBmp;

// The reader takes unsigned bytes, so the string is reinterpreted in place. The default max_side
// of 1000 is the limit the "wider than allowed" case at 1001 goes one past.
bool Read(const std::string& bytes, Bitmap32& out, int max_side = 1000) {
  return ReadPlainBmp(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), max_side, out);
}

// Gives each (x, y) its own 24-bit colour, e.g. (2, 1) gives 0x102030 + 0x020000 + 0x000101 =
// 0x122131.
std::uint32_t Rgb(int x, int y) { return static_cast<std::uint32_t>(0x102030 + x * 0x010000 + y * 0x000101); }
// The modulus keeps each index inside its palette: 2, 16 and 256 entries for 1, 4 and 8 bits.
std::uint32_t Index1(int x, int y) { return static_cast<std::uint32_t>((x + y) % 2); }
std::uint32_t Index4(int x, int y) { return static_cast<std::uint32_t>((x * 3 + y) % 16); }
std::uint32_t Index8(int x, int y) { return static_cast<std::uint32_t>((x * 37 + y * 11) % 256); }

std::vector<std::uint32_t> Palette(int n) {
  std::vector<std::uint32_t> p;
  // The XOR with 0x00C000 makes every entry differ from its index, e.g. entry 1 is 0x010203 ^
  // 0x00C000 = 0x01C203, so a reader that stored the index instead of the colour fails.
  for (int i = 0; i < n; ++i) p.push_back(static_cast<std::uint32_t>(0x010203 * i) ^ 0x00C000u);
  return p;
}

// Every kind the reader takes, at widths that leave each amount of row
// padding, stored bottom-up and top-down.
TEST(BmpReader, ReadsEveryPlainKindRowByRow) {
  struct Kind {
    int bits;
    test::BmpPixel pixel;
    int colours;
    std::uint32_t header;
    bool count_palette = true;  // false: the header says 0 colours, meaning all of them
  };
  const Kind kinds[] = {{24, Rgb, 0, 40},          {32, Rgb, 0, 40},         {24, Rgb, 0, 124},
                        {1, Index1, 2, 40},         {4, Index4, 16, 108},     {8, Index8, 256, 40},
                        {8, Index8, 256, 40, false}, {4, Index4, 16, 40, false}};
  for (const Kind& kind : kinds) {
    for (int width : {1, 2, 3, 5, 9}) {
      // A negative height marks rows stored top-down; either way the picture read has 3 rows.
      for (int height : {3, -3}) {
        BmpSpec spec;
        spec.bits = kind.bits;
        spec.width = width;
        spec.height = height;
        spec.header = kind.header;
        spec.palette = Palette(kind.colours);
        spec.count_palette = kind.count_palette;
        const std::string bytes = MakeBmp(spec, kind.pixel);
        Bitmap32 out;
        ASSERT_TRUE(Read(bytes, out)) << kind.bits << " bits, " << width << " x " << height;
        ASSERT_EQ(out.Width(), width);
        ASSERT_EQ(out.Height(), 3);
        for (int y = 0; y < 3; ++y)
          for (int x = 0; x < width; ++x) {
            const std::uint32_t v = kind.pixel(x, y);
            // Paletted kinds expect the palette entry for the index, the others the raw colour,
            // and every pixel gets alpha 0xFF.
            const std::uint32_t want = 0xFF000000u | (kind.colours ? spec.palette[v] : v);
            ASSERT_EQ(out.Pixel(x, y), want) << kind.bits << " bits, " << width << " x " << height << " at " << x
                                             << "," << y;
          }
      }
    }
  }
}

// The written picture is opaque, so a 24-bit file loses nothing and each pixel must come back
// equal.
TEST(BmpReader, ReadsWhatOurWriterWrites) {
  Bitmap32 picture(7, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) picture.SetPixel(x, y, 0xFF000000u | Rgb(x, y));
  Bitmap32 out;
  ASSERT_TRUE(Read(EncodeBmp24(picture), out));
  ASSERT_EQ(out.Width(), 7);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(out.Pixel(x, y), picture.Pixel(x, y));
}

// What it does not take goes to the general decoder, and the picture the
// caller holds stays as it was.
TEST(BmpReader, LeavesOtherKindsAndDamagedFilesAlone) {
  BmpSpec plain;
  const std::string good = MakeBmp(plain, Rgb);
  auto with = [](BmpSpec spec) { return MakeBmp(spec, Rgb); };
  BmpSpec rle = plain, fields = plain, sixteen = plain, planes = plain, os2 = plain, wide = plain, zero = plain,
          flat = plain;
  rle.compression = 1;
  fields.compression = 3;
  sixteen.bits = 16;
  planes.planes = 2;
  os2.header = 64;
  wide.width = 1001;
  zero.width = 0;
  flat.height = 0;
  // The damaged files patch fields of a valid file in place at their BMP header offsets: 10 holds
  // the pixel-data offset, 18 the width and 22 the height.
  std::string most_negative = good;
  most_negative.replace(22, 4, std::string("\0\0\0\x80", 4));
  std::string negative_width = good;
  negative_width.replace(18, 4, std::string("\xFD\xFF\xFF\xFF", 4));
  std::string far_pixels = good;
  far_pixels.replace(10, 4, std::string("\xFF\xFF\xFF\x7F", 4));
  std::string pixels_in_header = good;
  pixels_in_header.replace(10, 4, std::string("\x0E\0\0\0", 4));

  BmpSpec short_palette;
  short_palette.bits = 8;
  short_palette.palette = Palette(4);  // index 5 below has no colour
  BmpSpec long_palette = short_palette;
  long_palette.bits = 1;  // four colours for one bit

  const std::vector<std::pair<const char*, std::string>> refused = {
      {"not a bitmap", "PK" + good.substr(2)},
      {"run-length", with(rle)},
      {"bit fields", with(fields)},
      {"16 bits", with(sixteen)},
      {"two planes", with(planes)},
      {"unknown header", with(os2)},
      {"wider than allowed", with(wide)},
      {"no width", with(zero)},
      {"no height", with(flat)},
      {"height of the lowest integer", most_negative},
      {"negative width", negative_width},
      {"pixels past the end", far_pixels},
      {"pixels inside the header", pixels_in_header},
      {"index past a short palette", MakeBmp(short_palette, [](int, int) { return 5u; })},
      {"palette longer than the depth", MakeBmp(long_palette, Index1)},
  };
  for (const auto& [why, bytes] : refused) {
    // The 2 x 2 picture is filled with a marker so that any write by a refused read shows.
    Bitmap32 out(2, 2);
    out.Clear(0x12345678);
    EXPECT_FALSE(Read(bytes, out)) << why;
    EXPECT_EQ(out.Width(), 2) << why;
    EXPECT_EQ(out.Pixel(1, 1), 0x12345678u) << why;
  }
  // Cut anywhere: never read past the end, never taken.
  for (std::size_t n = 0; n < good.size(); ++n) {
    Bitmap32 out;
    // Every strict prefix of a valid file, the empty one included, must be refused.
    EXPECT_FALSE(Read(good.substr(0, n), out)) << "cut to " << n << " bytes";
  }
}

}  // namespace
}  // namespace ambrelet
