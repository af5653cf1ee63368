#pragma once
// CRC-32 of the archive format (the zlib/gzip polynomial), a drop-in for
// zlib's crc32(): start from 0 and pass each result on to the next call.

#include <cstddef>
#include <cstdint>

namespace ambrelet {

std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t n);

namespace detail {
// The portable path alone, for comparing against the fast one.
std::uint32_t Crc32Portable(std::uint32_t crc, const void* data, std::size_t n);
}  // namespace detail

}  // namespace ambrelet
