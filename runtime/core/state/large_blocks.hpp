#pragma once
// Memory for the program strings. Blocks of a few megabytes or more (a file read whole, a
// conversion's output) come straight from the system, 2 MiB-aligned and marked for
// transparent huge pages: the first touch of each fresh 4 KiB page costs more than
// converting it, and a huge page is touched once for 512 of them. Smaller blocks come from
// the ordinary heap. Where the system makes no huge pages the blocks still work, only
// their first touch is slower. The largest blocks are made present from several threads
// before their first use (parallel_populate.hpp): a program string's room is made so by
// reserve_string.

#include <cstddef>
#include <memory>

namespace rt {

// Blocks of at least this many bytes are large.
inline constexpr std::size_t large_block_bytes = std::size_t{4} << 20;
// The huge page size of x86-64; large blocks are aligned to it and rounded up to it.
inline constexpr std::size_t huge_page_bytes = std::size_t{2} << 20;
// Blocks of at least this many bytes are populated in parallel before their first use.
// Measured on this machine on cold memory (fresh processes 5 s apart, under the load
// of other builds), a block mapped and then written whole, from one thread / after eight
// populated it: 32 MiB 0.04-0.07 s / 0.06-0.29 s, 64 MiB 0.43-0.76 s / 0.32-0.63 s,
// 128 MiB 1.1-3.3 s / 0.12-0.80 s, 256 MiB 2.7-3.5 s / 0.76-1.5 s. Below 64 MiB one
// thread did as well or better.
inline constexpr std::size_t parallel_populate_bytes = std::size_t{64} << 20;

// A fresh large block of `bytes` bytes, all zero and none of it present yet, or
// std::bad_alloc when the system has no memory for it.
void* allocate_large_block(std::size_t bytes);
// Gives back a block from allocate_large_block with the same `bytes`.
void release_large_block(void* block, std::size_t bytes) noexcept;

template <class T>
struct large_block_allocator {
  using value_type = T;

  large_block_allocator() = default;
  template <class U>
  large_block_allocator(const large_block_allocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    if (is_large(count)) return static_cast<T*>(allocate_large_block(count * sizeof(T)));
    return std::allocator<T>().allocate(count);
  }
  // `count` is the one given to allocate, as every standard container passes it.
  void deallocate(T* block, std::size_t count) noexcept {
    if (is_large(count)) {
      release_large_block(block, count * sizeof(T));
    } else {
      std::allocator<T>().deallocate(block, count);
    }
  }

  friend bool operator==(const large_block_allocator&, const large_block_allocator&) { return true; }

 private:
  static bool is_large(std::size_t count) { return count >= large_block_bytes / sizeof(T); }
};

}  // namespace rt
