#pragma once
// Most mutations of an archive break its trailer CRC; the archive fuzz
// targets run each input as it is and once more with the CRC put right,
// which reaches the directory and member code behind that check.

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "packaging/ZLBFormat.h"

template <typename Run>
void RunAsIsAndWithCrcFixed(const std::uint8_t* data, std::size_t size, Run run) {
  run(std::vector<std::uint8_t>(data, data + size));
  if (size < ambrelet::kZLBTrailerSize) return;
  std::vector<std::uint8_t> fixed(data, data + size);
  const std::size_t tail = size - ambrelet::kZLBTrailerSize;
  auto crc = static_cast<std::uint32_t>(crc32(0, fixed.data(), static_cast<uInt>(tail)));
  for (int i = 0; i < 4; ++i) fixed[tail + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  run(std::move(fixed));
}
