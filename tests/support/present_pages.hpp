#pragma once
// How much of a block of memory is present, as the kernel reports it page by page.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <vector>

namespace test_support {

// The pages of [block, block + bytes) that are not present; all of them when the kernel
// cannot say.
inline std::size_t absent_pages(void* block, std::size_t bytes) {
  const std::size_t page = sysconf(_SC_PAGESIZE);
  std::vector<unsigned char> present((bytes + page - 1) / page);
  if (mincore(block, bytes, present.data()) != 0) return present.size();
  std::size_t absent = 0;
  for (const unsigned char flags : present) absent += (flags & 1) == 0;
  return absent;
}

}  // namespace test_support
