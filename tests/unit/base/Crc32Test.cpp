/*
 * Checks Crc32 against zlib's crc32, which serves as the reference. The cases cover known values,
 * every length up to 4096 at each of 16 start offsets, a buffer over 5 MiB, and that buffer fed in
 * pieces of many sizes. detail::Crc32Portable is compared on its own as well, because Crc32 may
 * take a CPU-specific path instead.
 */
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/Crc32.h"

namespace ambrelet {
namespace {

std::uint32_t ZlibCrc(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
  // zlib takes a uInt length; every size in these tests fits in it.
  return static_cast<std::uint32_t>(crc32(crc, p, static_cast<uInt>(n)));
}

std::vector<std::uint8_t> RandomBytes(std::size_t n, unsigned seed) {
  // A fixed seed makes the bytes, and so any failure, the same on every run.
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = static_cast<std::uint8_t>(rng());
  return v;
}

TEST(Crc32, KnownValues) {
  struct Case { const char* text; std::uint32_t crc; };
  const Case cases[] = {
      {"", 0x00000000},
      {"a", 0xE8B7BE43},
      {"123456789", 0xCBF43926},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Crc32(0, c.text, std::char_traits<char>::length(c.text)), c.crc) << c.text;
  }
  // Long runs go through the folding path where the CPU has it.
  const std::vector<std::uint8_t> zeros(4096, 0), ones(4096, 0xFF);
  EXPECT_EQ(Crc32(0, zeros.data(), zeros.size()), ZlibCrc(0, zeros.data(), zeros.size()));
  EXPECT_EQ(Crc32(0, ones.data(), ones.size()), ZlibCrc(0, ones.data(), ones.size()));
}

TEST(Crc32, MatchesZlibForEveryLengthAndAlignment) {
  const auto data = RandomBytes(4096 + 16, 1);
  for (std::size_t align = 0; align < 16; ++align) {
    for (std::size_t n = 0; n + align <= 4096; ++n) {
      // The start value changes with n, so running values other than 0 are checked too, not only
      // fresh sums.
      const std::uint32_t start = static_cast<std::uint32_t>(n * 0x9E3779B9u);
      ASSERT_EQ(Crc32(start, data.data() + align, n), ZlibCrc(start, data.data() + align, n))
          << "length " << n << " at offset " << align;
    }
  }
}

TEST(Crc32, MatchesZlibOnLargeBuffersAndChainedCalls) {
  // The 77 extra bytes leave a ragged tail after the large aligned part.
  const auto data = RandomBytes((5u << 20) + 77, 2);
  const std::uint32_t whole = ZlibCrc(0, data.data(), data.size());
  EXPECT_EQ(Crc32(0, data.data(), data.size()), whole);
  EXPECT_EQ(detail::Crc32Portable(0, data.data(), data.size()), whole);
  // The running value carries over any split, as zlib's does.
  for (std::size_t piece : {1u, 15u, 63u, 64u, 65u, 1000u, 65536u, 1234567u}) {
    std::uint32_t crc = 0;
    for (std::size_t at = 0; at < data.size(); at += piece) {
      // The last piece is shorter wherever the size is not a multiple of it; std::min keeps it
      // inside the buffer.
      crc = Crc32(crc, data.data() + at, std::min(piece, data.size() - at));
    }
    EXPECT_EQ(crc, whole) << "pieces of " << piece;
  }
}

}  // namespace
}  // namespace ambrelet
