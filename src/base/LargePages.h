#pragma once
// Storage for the few large buffers of a start-up (decoded skins, the
// bytes of a picture file) in huge pages where the system offers them.
// Every 4 KiB of fresh memory costs a page fault on first write; a
// window-sized picture is some 500 of them, more than decoding it takes.
// A huge page is one fault for 2 MiB.

#include <cstddef>
#include <new>

namespace ambrelet {

// Buffers from this size on are mapped on their own, aligned so that
// their whole 2 MiB stretches can be huge pages.
inline constexpr std::size_t kLargeBufferBytes = std::size_t{1} << 20;
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// How many bytes a large buffer of `bytes` maps: rounded up to whole huge
// pages when the rounding adds at most an eighth (a kept picture should
// not cost much more than its pixels), else to whole small pages, the
// tail then lying in small pages. A short-lived buffer is always rounded
// up to whole huge pages: what it wastes is given back at once.
std::size_t LargeBufferSpan(std::size_t bytes, bool short_lived);
// Whether a buffer of `bytes` is mapped on its own (not under the
// address checker, which must see every buffer).
bool IsMappedLargeBuffer(std::size_t bytes);

// Null when the mapping fails. Sizes below kLargeBufferBytes come from
// operator new; FreeLargeBuffer must be given the same bytes and
// short_lived.
void* AllocateLargeBuffer(std::size_t bytes, bool short_lived);
void FreeLargeBuffer(void* p, std::size_t bytes, bool short_lived) noexcept;

template <class T, bool ShortLived = false>
struct LargePageAllocator {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = LargePageAllocator<U, ShortLived>;
  };
  LargePageAllocator() = default;
  template <class U>
  LargePageAllocator(const LargePageAllocator<U, ShortLived>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    void* p = AllocateLargeBuffer(n * sizeof(T), ShortLived);
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept { FreeLargeBuffer(p, n * sizeof(T), ShortLived); }
  // Elements made without a value are left as they are, not zeroed: a
  // buffer about to be filled from a file is not written twice, and fresh
  // mappings are zero anyway.
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(static_cast<Args&&>(args)...);
  }

  friend bool operator==(const LargePageAllocator&, const LargePageAllocator&) { return true; }
  friend bool operator!=(const LargePageAllocator&, const LargePageAllocator&) { return false; }
};

}  // namespace ambrelet
