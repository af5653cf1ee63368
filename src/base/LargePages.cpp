#include "base/LargePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace ambrelet {

namespace {

// Under the address checker every buffer comes from operator new, so
// that it still sees reads past the end of a picture.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kChecked = true;
#else
constexpr bool kChecked = false;
#endif
#else
constexpr bool kChecked = false;
#endif

constexpr std::size_t kSmallPageBytes = 4096;
// Larger than any buffer worth mapping; keeps the rounding from wrapping.
constexpr std::size_t kLargestBytes = std::size_t{1} << 40;

std::size_t RoundUp(std::size_t n, std::size_t unit) { return (n + unit - 1) / unit * unit; }

}  // namespace

bool IsMappedLargeBuffer(std::size_t bytes) {
  return !kChecked && bytes >= kLargeBufferBytes && bytes <= kLargestBytes;
}

std::size_t LargeBufferSpan(std::size_t bytes, bool short_lived) {
  const std::size_t whole = RoundUp(bytes, kHugePageBytes);
  if (short_lived || whole - bytes <= bytes / 8) return whole;
  return RoundUp(bytes, kSmallPageBytes);
}

void* AllocateLargeBuffer(std::size_t bytes, bool short_lived) {
  if (!IsMappedLargeBuffer(bytes)) return ::operator new(bytes, std::nothrow);
  const std::size_t span = LargeBufferSpan(bytes, short_lived);
  // Mapped with a huge page's room to spare, then cut to a span that
  // starts on a huge-page boundary.
  const std::size_t reserved = span + kHugePageBytes;
  void* raw = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto first = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t start = RoundUp(first, kHugePageBytes);
  const std::uintptr_t end = start + span, last = first + reserved;
  if (start > first) ::munmap(raw, start - first);
  if (last > end) ::munmap(reinterpret_cast<void*>(end), last - end);
#ifdef MADV_HUGEPAGE
  // Only a hint: where huge pages are off, the span fills with small ones.
  ::madvise(reinterpret_cast<void*>(start), span, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(start);
}

void FreeLargeBuffer(void* p, std::size_t bytes, bool short_lived) noexcept {
  if (!p) return;
  if (!IsMappedLargeBuffer(bytes)) {
    ::operator delete(p);
    return;
  }
  ::munmap(p, LargeBufferSpan(bytes, short_lived));
}

}  // namespace ambrelet
