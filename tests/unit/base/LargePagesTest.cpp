#include "base/LargePages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace ambrelet {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

TEST(LargePages, AKeptBufferIsRoundedToHugePagesOnlyWhenThatCostsLittle) {
  struct Case {
    std::size_t bytes;
    bool short_lived;
    std::size_t span;
  };
  const Case cases[] = {
      {800 * 600 * 4, false, 2 * kMiB},              // a window-sized skin: 4 % more
      {1'920'001, false, 2 * kMiB},                  //
      {1'070'000, false, 1'073'152},                 // half a huge page more: small pages
      {5 * kMiB, false, 5 * kMiB},                   // whole huge pages already
      {5 * kMiB + 1, false, 5 * kMiB + 4096},        // the tail in small pages
      {7 * kMiB + kMiB / 2, false, 8 * kMiB},        // within an eighth
      {7 * kMiB + 1, false, 7 * kMiB + 4096},        // beyond it
      {1'070'000, true, 2 * kMiB},                   // short-lived: always whole
      {1'440'054, true, 2 * kMiB},                   //
      {4 * kMiB, true, 4 * kMiB},                    //
  };
  for (const Case& c : cases)
    EXPECT_EQ(LargeBufferSpan(c.bytes, c.short_lived), c.span) << c.bytes << (c.short_lived ? " short-lived" : "");
}

TEST(LargePages, EveryBufferCanBeWrittenWholeAndIsGivenBackTheWayItCame) {
  // Either side of the size from which buffers are mapped, both kinds:
  // freeing one the wrong way (unmapping a heap block, deleting a
  // mapping) would end the test.
  const std::size_t sizes[] = {1, 4096, kLargeBufferBytes - 1, kLargeBufferBytes, 1'920'000, 2 * kMiB + 1, 9 * kMiB};
  for (const bool short_lived : {false, true}) {
    for (const std::size_t bytes : sizes) {
      auto* p = static_cast<unsigned char*>(AllocateLargeBuffer(bytes, short_lived));
      ASSERT_NE(p, nullptr) << bytes;
      if (IsMappedLargeBuffer(bytes)) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % kHugePageBytes, 0u) << bytes << " starts off a huge page";
      }
      std::memset(p, 0xA5, bytes);
      EXPECT_EQ(p[bytes - 1], 0xA5) << bytes;
      FreeLargeBuffer(p, bytes, short_lived);
    }
  }
  EXPECT_FALSE(IsMappedLargeBuffer(kLargeBufferBytes - 1));
}

TEST(LargePages, ContainersKeepTheirValuesThroughGrowth) {
  // A container grows from heap blocks into mappings and back: what it
  // held must come along, and values given when growing must be there.
  std::vector<std::uint32_t, LargePageAllocator<std::uint32_t>> pixels(1000, 7u);
  pixels.resize(600'000, 9u);  // 2.4 MB: mapped
  pixels[599'999] = 11u;
  pixels.resize(1'200'000, 13u);
  EXPECT_EQ(pixels[999], 7u);
  EXPECT_EQ(pixels[1000], 9u);
  EXPECT_EQ(pixels[599'999], 11u);
  EXPECT_EQ(pixels[1'199'999], 13u);
  std::vector<std::uint32_t, LargePageAllocator<std::uint32_t>> copy(pixels.begin(), pixels.begin() + 1000);
  EXPECT_EQ(copy.back(), 7u);
}

}  // namespace
}  // namespace ambrelet
