// A string's room made before its bytes come: present from the populate's size on, and
// given back when the run ends while it is being made present.

#include "runtime/core/statements/string_room.hpp"

#include <gtest/gtest.h>

#include "runtime/core/state/large_blocks.hpp"
#include "tests/support/present_pages.hpp"
#include "tests/support/run_fixture.hpp"

namespace {

using test_support::absent_pages;

class string_room_test : public rt::testing::run_fixture, public ::testing::Test {};

TEST_F(string_room_test, a_room_comes_empty_and_present_from_the_populate_size_on) {
  for (const std::size_t bytes : {rt::parallel_populate_bytes - rt::huge_page_bytes, rt::parallel_populate_bytes + 1}) {
    rt::program_string text("old bytes");
    rt::reserve_string(text, std::int64_t(bytes));
    EXPECT_TRUE(text.empty()) << bytes;
    ASSERT_GE(text.capacity(), bytes);
    const std::size_t page = sysconf(_SC_PAGESIZE);
    const std::size_t absent = absent_pages(text.data(), bytes);
    if (bytes >= rt::parallel_populate_bytes) {
      EXPECT_EQ(absent, 0u) << bytes;
    } else {
      // Only the page of the terminator, a huge page where the system makes them.
      EXPECT_GE(absent, (bytes - rt::huge_page_bytes) / page) << bytes;
    }
  }
}

TEST_F(string_room_test, a_run_that_ends_between_pieces_stops_there_and_gets_the_room_back) {
  std::int64_t pieces_seen = 0;
  run.after_populate_piece = [&](std::int64_t pieces_done) {
    pieces_seen = pieces_done;
    rt::request_exit(run);
  };
  rt::program_string text;
  EXPECT_THROW(rt::reserve_string(text, std::int64_t(4) * rt::parallel_populate_bytes), rt::run_ending);
  EXPECT_EQ(pieces_seen, 1);
  EXPECT_LT(text.capacity(), rt::large_block_bytes);
}

}  // namespace
