// The headless platform's clock and picture reading.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/BmpWriter.h"
#include "platform/headless/HeadlessPlatform.h"
#include "support/TempFolder.h"

namespace ambrelet::headless {
namespace {

// The fast timer falls due every 100 ms and the slow one every 250 ms, so at 500 both are due; the
// expected list puts the fast run first at that tie.
TEST(HeadlessClock, TimersRunInTheOrderTheyFallDue) {
  HeadlessPlatform platform;
  std::vector<std::pair<char, long long>> ran;
  auto fast = platform.CreateTimer();
  auto slow = platform.CreateTimer();
  auto off = platform.CreateTimer();
  fast->SetInterval(100);
  slow->SetInterval(250);
  // This timer gets an interval but is not enabled, so no 'o' entry appears in the first run.
  off->SetInterval(10);
  fast->SetHandler([&] { ran.emplace_back('f', platform.Now()); });
  slow->SetHandler([&] { ran.emplace_back('s', platform.Now()); });
  off->SetHandler([&] { ran.emplace_back('o', platform.Now()); });
  fast->SetEnabled(true);
  slow->SetEnabled(true);
  // AdvanceTime returns the number of handler runs; nothing falls due before 100, so 99 ms gives
  // 0.
  EXPECT_EQ(platform.AdvanceTime(99), 0);
  // The clock reaches 99 + 401 = 500: fast runs at 100, 200, 300, 400 and 500, and slow runs at
  // 250 and 500, giving 5 + 2 = 7 runs.
  EXPECT_EQ(platform.AdvanceTime(401), 7);
  const std::vector<std::pair<char, long long>> want = {{'f', 100}, {'f', 200}, {'s', 250}, {'f', 300},
                                                         {'f', 400}, {'f', 500}, {'s', 500}};
  EXPECT_EQ(ran, want);
  EXPECT_EQ(platform.Now(), 500);

  // A timer switched on starts its interval then; one that switches
  // itself off in its handler runs once.
  ran.clear();
  fast->SetEnabled(false);
  slow->SetEnabled(false);
  // The clock moves from 500 to 505, so the timer enabled next is due at 505 + 10 = 515.
  platform.AdvanceTime(5);
  off->SetHandler([&] {
    ran.emplace_back('o', platform.Now());
    off->SetEnabled(false);
  });
  off->SetEnabled(true);
  // The handler disables its own timer, so 1000 ms of advance produces just the single run at 515.
  platform.AdvanceTime(1000);
  EXPECT_EQ(ran, (std::vector<std::pair<char, long long>>{{'o', 515}}));
}

// The PNG and GIF files hold only a header followed by zero bytes, so the expected sizes must come
// from the headers alone.
TEST(HeadlessPictures, PicturesTakeTheSizeOfTheirFiles) {
  testsupport::TempFolder folder;
  Bitmap32 picture(7, 3);
  picture.Clear(0xFF112233u);
  const std::string bmp = folder.Write("a.bmp", EncodeBmp24(picture));
  // The explicit length is needed because the literal contains NUL bytes; a plain const char*
  // constructor would stop at the first one.
  std::string png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\x01\x2C\0\0\0\x20", 24);
  const std::string png_path = folder.Write("b.png", png + std::string(20, '\0'));
  // Here too the length is explicit, because the header bytes include NULs.
  const std::string gif_path = folder.Write("c.gif", std::string("GIF89a\x05\x00\x09\x00", 10) + std::string(10, '\0'));
  // The .bmp extension does not make this file readable: decoding goes by content, and the decode
  // must fail.
  const std::string text = folder.Write("d.bmp", "not a picture");

  HeadlessPictureDecoder decoder;
  Bitmap32 out;
  ASSERT_TRUE(decoder.Decode(bmp, out));
  EXPECT_EQ(out.Width(), 7);
  EXPECT_EQ(out.Height(), 3);
  // The BMP is decoded in full, so the bottom-right pixel keeps the fill colour, alpha included.
  EXPECT_EQ(out.Pixel(6, 2), 0xFF112233u);
  ASSERT_TRUE(decoder.Decode(png_path, out));
  EXPECT_EQ(out.Width(), 300);
  EXPECT_EQ(out.Height(), 32);
  ASSERT_TRUE(decoder.Decode(gif_path, out));
  EXPECT_EQ(out.Width(), 5);
  EXPECT_EQ(out.Height(), 9);
  EXPECT_FALSE(decoder.Decode(text, out));
  // A missing file gives false rather than an exception.
  EXPECT_FALSE(decoder.Decode(folder.File("missing.png"), out));
}

// OnShown counts only changes from hidden to visible. The repeated SetVisible(true) adds nothing,
// while hiding and then showing again counts a second time.
TEST(HeadlessWindows, ShowingAWindowReportsItAsAWindowManagerDoes) {
  struct Counter : IWindowListener {
    int shown = 0;
    void OnShown() override { ++shown; }
  } counter;
  HeadlessPlatform platform;
  auto window = platform.CreateWindow();
  window->SetWindowListener(&counter);
  window->SetVisible(true);
  window->SetVisible(true);
  EXPECT_EQ(counter.shown, 1);
  window->SetVisible(false);
  window->SetVisible(true);
  EXPECT_EQ(counter.shown, 2);
}

}  // namespace
}  // namespace ambrelet::headless
