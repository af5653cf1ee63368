#include "base/Crc32.h"

#include <zlib.h>

#include <climits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define AMBRELET_CRC_FOLDING 1
#endif

namespace ambrelet {
namespace detail {

std::uint32_t Crc32Portable(std::uint32_t crc, const void* data, std::size_t n) {
  const auto* p = static_cast<const Bytef*>(data);
  uLong c = crc;
  // zlib takes at most a uInt per call.
  while (n > 0) {
    const std::size_t chunk = n < UINT_MAX ? n : (UINT_MAX & ~std::size_t{15});
    c = crc32(c, p, static_cast<uInt>(chunk));
    p += chunk;
    n -= chunk;
  }
  return static_cast<std::uint32_t>(c);
}

}  // namespace detail

#ifdef AMBRELET_CRC_FOLDING
namespace {

// The folding constants, derived from the polynomial in the bit-reflected
// domain: x^n mod P reflected and shifted left by one, the reflected
// polynomial itself, and the Barrett quotient floor(x^64 / P) reflected.
constexpr std::uint64_t kPoly = 0x104C11DB7;  // P with its x^32 term

constexpr std::uint64_t Reflect(std::uint64_t v, int bits) {
  std::uint64_t r = 0;
  for (int i = 0; i < bits; ++i) r |= ((v >> i) & 1) << (bits - 1 - i);
  return r;
}

constexpr std::uint64_t XPowModP(int n) {
  std::uint64_t r = 1;
  for (int i = 0; i < n; ++i) {
    r <<= 1;
    if (r >> 32) r ^= kPoly;
  }
  return r;
}

constexpr std::uint64_t FoldConstant(int n) { return Reflect(XPowModP(n), 32) << 1; }

constexpr std::uint64_t BarrettQuotient() {
  // floor(x^64 / P) by long division over GF(2); 33 bits.
  std::uint64_t rem = 0;  // remainder so far, below x^32 after each step
  std::uint64_t q = 0;
  for (int i = 64; i >= 0; --i) {
    rem = (rem << 1) | (i == 64 ? 1 : 0);
    q <<= 1;
    if (rem >> 32) {
      rem ^= kPoly;
      q |= 1;
    }
  }
  return q;
}

// Four lanes of 128 bits fold over 512 bits, one lane over 128.
constexpr std::uint64_t kK1 = FoldConstant(4 * 128 + 32);
constexpr std::uint64_t kK2 = FoldConstant(4 * 128 - 32);
constexpr std::uint64_t kK3 = FoldConstant(128 + 32);
constexpr std::uint64_t kK4 = FoldConstant(128 - 32);
constexpr std::uint64_t kK5 = FoldConstant(64);
constexpr std::uint64_t kPolyReflected = Reflect(kPoly, 33);
constexpr std::uint64_t kMu = Reflect(BarrettQuotient(), 33);

#define AMBRELET_FOLDING_TARGET __attribute__((target("pclmul,sse4.1")))

AMBRELET_FOLDING_TARGET inline __m128i Load(const std::uint8_t* q) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

// Moves x forward by the distance k stands for and adds the next block.
AMBRELET_FOLDING_TARGET inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  const __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
  const __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

// n is a multiple of 16 and at least 64; crc is the inverted running value.
AMBRELET_FOLDING_TARGET std::uint32_t FoldBlocks(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
  __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = Load(p + 16);
  __m128i x3 = Load(p + 32);
  __m128i x4 = Load(p + 48);
  p += 64;
  n -= 64;

  __m128i k = _mm_set_epi64x(static_cast<long long>(kK2), static_cast<long long>(kK1));
  while (n >= 64) {
    x1 = Fold(x1, k, Load(p));
    x2 = Fold(x2, k, Load(p + 16));
    x3 = Fold(x3, k, Load(p + 32));
    x4 = Fold(x4, k, Load(p + 48));
    p += 64;
    n -= 64;
  }

  k = _mm_set_epi64x(static_cast<long long>(kK4), static_cast<long long>(kK3));
  x1 = Fold(x1, k, x2);
  x1 = Fold(x1, k, x3);
  x1 = Fold(x1, k, x4);
  while (n >= 16) {
    x1 = Fold(x1, k, Load(p));
    p += 16;
    n -= 16;
  }

  // 128 bits to 64, then 64 to 32 by Barrett reduction.
  const __m128i mask32 = _mm_setr_epi32(-1, 0, -1, 0);
  x2 = _mm_clmulepi64_si128(x1, k, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);

  const __m128i k5 = _mm_set_epi64x(0, static_cast<long long>(kK5));
  x2 = _mm_srli_si128(x1, 4);
  x1 = _mm_and_si128(x1, mask32);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, k5, 0x00), x2);

  const __m128i poly = _mm_set_epi64x(static_cast<long long>(kMu), static_cast<long long>(kPolyReflected));
  x2 = _mm_and_si128(x1, mask32);
  x2 = _mm_clmulepi64_si128(x2, poly, 0x10);
  x2 = _mm_and_si128(x2, mask32);
  x2 = _mm_clmulepi64_si128(x2, poly, 0x00);
  x1 = _mm_xor_si128(x1, x2);
  return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

bool HasFolding() {
  static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return has;
}

}  // namespace
#endif

std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t n) {
#ifdef AMBRELET_CRC_FOLDING
  if (n >= 64 && HasFolding()) {
    const std::size_t blocks = n & ~std::size_t{15};
    crc = ~FoldBlocks(~crc, static_cast<const std::uint8_t*>(data), blocks);
    data = static_cast<const std::uint8_t*>(data) + blocks;
    n -= blocks;
  }
#endif
  return detail::Crc32Portable(crc, data, n);
}

}  // namespace ambrelet
