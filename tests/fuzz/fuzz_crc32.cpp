// The folding CRC-32 against zlib's for any bytes: whole, split at a point
// the input chooses, and from a start value taken from the input.

#include <stdlib.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/Crc32.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto zlib = [](std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
    return static_cast<std::uint32_t>(crc32(crc, p, static_cast<uInt>(n)));
  };
  const std::uint32_t whole = zlib(0, data, size);
  if (ambrelet::Crc32(0, data, size) != whole) abort();
  if (size < 6) return 0;

  // The first bytes choose the split and the start value; the rest is data.
  std::uint16_t at16;
  std::uint32_t start;
  std::memcpy(&at16, data, sizeof at16);
  std::memcpy(&start, data + 2, sizeof start);
  const std::uint8_t* rest = data + 6;
  const std::size_t n = size - 6;
  const std::size_t at = n == 0 ? 0 : at16 % (n + 1);
  const std::uint32_t first = ambrelet::Crc32(start, rest, at);
  if (first != zlib(start, rest, at)) abort();
  if (ambrelet::Crc32(first, rest + at, n - at) != zlib(start, rest, n)) abort();
  return 0;
}
