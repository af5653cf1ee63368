/*
 * Tests a cache of decoded pictures looked up by name, where backslash paths and any letter case
 * reach the same entry. The first lookup decodes the file, and later lookups return the same
 * object and raise a use count. A timed sweep drops seldom-used entries and resets the rest. A
 * missing or unreadable file gives a fixed placeholder. TQXBitmaps registers names on top of this
 * list.
 */
#include "skin/KMediaList.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "SkinTestSupport.h"
#include "skin/TQXBitmaps.h"

namespace ambrelet {
namespace {

using test::PictureFolder;
using test::Solid;

// The first lookup decodes and leaves the count at 0; the second and third raise it to 2. The
// decoder runs only once.
TEST(KMediaList, LooksUpOnceAndCountsLaterUsesIgnoringCase) {
  PictureFolder f;
  const std::string path = f.Add("Graphics/Skin.bmp", Solid(7, 5, 0xFF112233));
  const Bitmap32& first = f.media.LookupPicture("Graphics\\Skin.bmp");
  EXPECT_EQ(first.Width(), 7);
  EXPECT_EQ(f.media.UseCount("Graphics\\Skin.bmp"), 0);
  f.media.LookupPicture("Graphics\\Skin.bmp");
  const Bitmap32& third = f.media.LookupPicture("GRAPHICS\\skin.BMP");
  EXPECT_EQ(&third, &first);
  EXPECT_EQ(f.media.UseCount("graphics\\skin.bmp"), 2);
  EXPECT_EQ(f.decoder.decoded, std::vector<std::string>{path});
  EXPECT_EQ(f.media.Count(), 1);
}

TEST(KMediaList, SweepDropsSeldomUsedPicturesAndResetsTheOthers) {
  PictureFolder f;
  f.Add("once.bmp", Solid(2, 2, 0xFF000000));
  f.Add("often.bmp", Solid(3, 3, 0xFF000000));
  f.Add("twice.bmp", Solid(4, 4, 0xFF000000));
  fake::FakePlatform platform;
  auto timer = platform.CreateTimer();
  auto* fake_timer = static_cast<fake::FakeTimer*>(timer.get());
  f.media.Configure(&f.decoder, timer.get());
  // Configure arms the sweep timer for every 60000 ms.
  EXPECT_EQ(fake_timer->interval, 60000);
  EXPECT_TRUE(fake_timer->enabled);

  f.media.LookupPicture("once.bmp");
  for (int i = 0; i < 4; ++i) f.media.LookupPicture("often.bmp");  // count 3
  for (int i = 0; i < 3; ++i) f.media.LookupPicture("twice.bmp");  // count 2
  // With these counts, once (0) and twice (2) are dropped, while often (3) survives with its count
  // reset to 0.
  ASSERT_TRUE(fake_timer->Tick());
  EXPECT_FALSE(f.media.Contains("once.bmp"));
  EXPECT_FALSE(f.media.Contains("twice.bmp"));
  EXPECT_EQ(f.media.UseCount("often.bmp"), 0);
  // Unused since: gone at the next sweep, and loaded again on demand.
  fake_timer->Tick();
  EXPECT_EQ(f.media.Count(), 0);
  f.media.LookupPicture("often.bmp");
  // Four decodes: once, often, twice, then often again.
  EXPECT_EQ(f.decoder.decoded.size(), 4u);
  // The timer is destroyed before f, so the list is handed no timer first.
  f.media.Configure(&f.decoder, nullptr);
}

// Survivors of a sweep move up in the list: each name, in any letter
// case, must still reach its own picture and count.
TEST(KMediaList, NamesFindTheirOwnPictureAfterASweepInAnyCase) {
  PictureFolder f;
  // Each width is the index plus 1, which tells the pictures apart. Menü checks that letter case
  // folds beyond ASCII.
  const char* names[] = {"a.bmp", "Keep1.bmp", "b.bmp", "c.bmp", "Menü.bmp", "d.bmp"};
  for (int i = 0; i < 6; ++i) f.Add(names[i], Solid(i + 1, 1, 0xFF000000));
  for (int i = 0; i < 6; ++i) f.media.LookupPicture(names[i]);
  for (int i = 0; i < 3; ++i) {
    f.media.LookupPicture("KEEP1.BMP");
    f.media.LookupPicture("MENÜ.bmp");
  }
  f.media.Sweep();
  EXPECT_EQ(f.media.Count(), 2);
  EXPECT_EQ(f.media.LookupPicture("keep1.bmp").Width(), 2);
  EXPECT_EQ(f.media.LookupPicture("menü.BMP").Width(), 5);
  // The sweep reset the count to 0, and one lookup since makes it 1.
  EXPECT_EQ(f.media.UseCount("Keep1.bmp"), 1);
  EXPECT_FALSE(f.media.Contains("b.bmp"));
  // A dropped name comes back as a new entry that is found again.
  EXPECT_EQ(f.media.LookupPicture("D.BMP").Width(), 6);
  EXPECT_EQ(f.media.Count(), 3);
  // A reloaded entry starts at count 0, like any first lookup.
  EXPECT_EQ(f.media.UseCount("d.bmp"), 0);
  f.media.Clear();
  EXPECT_FALSE(f.media.Contains("keep1.bmp"));
}

TEST(KMediaList, MissingOrUnreadablePicturesBecomeThePlaceholder) {
  PictureFolder f;
  std::filesystem::create_directories(f.Root() + "/Graphics");
  std::ofstream(f.Root() + "/Graphics/broken.jpg") << "not a picture";  // decoder refuses it
  // A missing file, an undecodable file and an empty name all give the same 100 by 100
  // placeholder.
  for (const char* name : {"Graphics\\nothing.bmp", "Graphics\\broken.jpg", ""}) {
    const Bitmap32& p = f.media.LookupPicture(name);
    ASSERT_EQ(p.Width(), 100) << name;
    ASSERT_EQ(p.Height(), 100);
    EXPECT_EQ(p.Pixel(2, 2), 0xFFFFFFFFu) << "white ground";
    EXPECT_EQ(p.Pixel(50, 80), 0xFF000000u) << "the dot";
  }
  // The placeholder stays cached under the name even once the file exists.
  f.Add("Graphics/nothing.bmp", Solid(9, 9, 0xFF000000));
  // The placeholder is cached under the name, so a file added later is not read.
  EXPECT_EQ(f.media.LookupPicture("Graphics\\nothing.bmp").Width(), 100);
}

TEST(KMediaList, PlaceholderIsABlackQuestionMarkOnWhite) {
  const Bitmap32& p = KMediaList::Placeholder();
  // Counts black pixels and any pixels that are neither black nor white; the black count must fall
  // in a range.
  int black = 0, other = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      const std::uint32_t c = p.Pixel(x, y);
      if (c == 0xFF000000u) ++black;
      else if (c != 0xFFFFFFFFu) ++other;
    }
  EXPECT_EQ(other, 0);
  EXPECT_GT(black, 500);
  EXPECT_LT(black, 3000);
  EXPECT_EQ(p.Pixel(50, 35), 0xFFFFFFFFu) << "the hook is open in its middle";
  EXPECT_EQ(p.Pixel(50, 15), 0xFF000000u) << "top of the hook";
}

TEST(KMediaList, FindsFilesRelativeToTheCurrentFolderFirstThenBelowTheBaseFolder) {
  PictureFolder f;
  const std::string in_base = f.Add("Graphics/Main Skin.BMP", Solid(1, 1, 0));
  // The name matches the file on disk despite different case and backslashes, and the stored
  // spelling is returned.
  EXPECT_EQ(f.media.ResolvePath("graphics\\main skin.bmp"), in_base);
  EXPECT_EQ(f.media.ResolvePath(in_base), in_base);  // absolute
  EXPECT_EQ(f.media.ResolvePath("Graphics\\Missing.bmp"), "");

  // The current folder wins over the base folder.
  PictureFolder cwd;
  const std::string here = cwd.Add("Graphics/Main Skin.BMP", Solid(1, 1, 0));
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(cwd.Root());
  // The result may be relative, so it is joined to the folder that was current before comparing.
  const std::string found = f.media.ResolvePath("Graphics\\Main Skin.BMP");
  // The previous folder is restored before the checks, so later tests do not run in the temporary
  // folder.
  std::filesystem::current_path(old);
  EXPECT_EQ(std::filesystem::absolute(cwd.Root() + "/" + found), std::filesystem::path(here));
}

TEST(TQXBitmaps, RegistersEachNameOnceAndLoadsIt) {
  PictureFolder f;
  f.Add("a.bmp", Solid(2, 2, 0));
  TQXBitmaps bitmaps(&f.media);
  bitmaps.AddPicture("a.bmp");
  bitmaps.AddPicture("A.BMP");
  EXPECT_EQ(bitmaps.Names(), std::vector<std::string>{"a.bmp"});
  // Names keeps the first spelling only; the two calls together leave a use count of 1.
  EXPECT_EQ(f.media.UseCount("a.bmp"), 1);
}

}  // namespace
}  // namespace ambrelet
