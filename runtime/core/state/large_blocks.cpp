#include "large_blocks.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace rt {

namespace {

std::size_t whole_huge_pages(std::size_t bytes) { return (bytes + huge_page_bytes - 1) / huge_page_bytes * huge_page_bytes; }

}  // namespace

void* allocate_large_block(std::size_t bytes) {
  if (bytes > SIZE_MAX - 2 * huge_page_bytes) throw std::bad_alloc();
  const std::size_t length = whole_huge_pages(bytes);
  // The system aligns a mapping to 4 KiB only: map one huge page more and give back what
  // lies before and after the aligned part.
  const std::size_t mapped = length + huge_page_bytes;
  void* start = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) throw std::bad_alloc();
  const auto address = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t aligned = (address + huge_page_bytes - 1) / huge_page_bytes * huge_page_bytes;
  const std::size_t before = aligned - address;
  if (before != 0) munmap(start, before);
  const std::size_t after = mapped - before - length;
  if (after != 0) munmap(reinterpret_cast<void*>(aligned + length), after);
  void* block = reinterpret_cast<void*>(aligned);
  // Only a request: a system without transparent huge pages refuses it, and the block
  // then works with small pages.
  madvise(block, length, MADV_HUGEPAGE);
  return block;
}

void release_large_block(void* block, std::size_t bytes) noexcept { munmap(block, whole_huge_pages(bytes)); }

}  // namespace rt
