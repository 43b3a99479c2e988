// Memory of the program strings: large blocks on 2 MiB-aligned memory that asks for huge
// pages, small ones from the heap, and running out of memory as std::bad_alloc.

#include "runtime/core/state/large_blocks.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>

#include "runtime/core/state/program_string.hpp"

namespace {

bool on_huge_page_boundary(const void* block) {
  return reinterpret_cast<std::uintptr_t>(block) % rt::huge_page_bytes == 0;
}

TEST(large_blocks, a_large_block_starts_on_a_huge_page_and_holds_all_its_bytes) {
  for (const std::size_t bytes : {rt::large_block_bytes, rt::large_block_bytes + 1, 3 * rt::large_block_bytes + 4095}) {
    SCOPED_TRACE(::testing::Message() << bytes << " bytes");
    auto* block = static_cast<unsigned char*>(rt::allocate_large_block(bytes));
    EXPECT_TRUE(on_huge_page_boundary(block));
    block[0] = 1;
    block[bytes - 1] = 2;
    EXPECT_EQ(block[0] + block[bytes - 1], 3);
    rt::release_large_block(block, bytes);
  }
}

TEST(large_blocks, memory_that_the_system_cannot_give_is_bad_alloc) {
  // Beyond the address space of any process, and beyond what rounding can hold.
  for (const std::size_t bytes : {std::size_t{1} << 60, SIZE_MAX - 1}) {
    EXPECT_THROW(rt::allocate_large_block(bytes), std::bad_alloc) << bytes;
  }
}

TEST(large_blocks, a_program_string_keeps_its_bytes_when_it_grows_from_small_to_large_and_back) {
  rt::program_string text = "start";
  text.append(rt::large_block_bytes, '1');
  EXPECT_TRUE(on_huge_page_boundary(text.data()));
  text.back() = 'e';
  EXPECT_EQ(text.substr(0, 6), "start1");
  EXPECT_EQ(text.size(), rt::large_block_bytes + 5);
  rt::program_string copy = text;
  EXPECT_EQ(copy, text);
  text.resize(3);
  text.shrink_to_fit();
  EXPECT_EQ(text, "sta");
  EXPECT_EQ(copy.back(), 'e');
}

}  // namespace
