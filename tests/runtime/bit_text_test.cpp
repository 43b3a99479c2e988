// The bit-text test: the first byte that is neither "0" nor "1", wherever it lies in its
// block, and the per-statement check between blocks.

#include "runtime/core/statements/bit_text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_fixture.hpp"

namespace {

// Alternating "0" and "1", so that both pass everywhere.
std::string bit_text(std::size_t length) {
  // Every even index stays '0' and every odd one becomes '1', so a length of 5 gives "01010"; a
  // length of 0 gives an empty string and the loop never runs.
  std::string text(length, '0');
  for (std::size_t at = 1; at < length; at += 2) text[at] = '1';
  return text;
}

// The position counts from 1, as first_non_bit_char's results do, so position 4096 replaces index
// 4095; the text is taken by value, so the caller's string is left as it was.
std::string with_byte_at(std::string text, std::size_t position, char byte) {
  text.replace(position - 1, 1, 1, byte);
  return text;
}

struct refusal_case {
  const char* what;
  std::string text;
  // The 1-based position of the first refused byte, or 0 when every byte is a "0" or a "1", the
  // empty text included.
  std::int64_t expected;
};

TEST(bit_text, gives_the_position_of_the_first_byte_that_is_neither_0_nor_1) {
  // 3 * 4096 + 5 = 12293 bytes: three full blocks of 4096 and a part block of 5. The cases can
  // then place a refused byte on each side of the first block edge (4096 and 4097) and at the very
  // end. In "the first of two" the byte at 9000 goes in first and the one at 5000 second, and 5000
  // is still expected: the earliest position wins, whatever the order of placing.
  const std::size_t long_length = 3 * 4096 + 5;
  const refusal_case cases[] = {
      {"empty", "", 0},
      {"one 0", "0", 0},
      {"one 1", "1", 0},
      {"a long bit text", bit_text(long_length), 0},
      {"a line end after bits", "0101\r\n", 5},
      {"a blank first", " 01", 1},
      {"the last of a short text", "0102", 4},
      {"the last of a first block", with_byte_at(bit_text(long_length), 4096, '2'), 4096},
      {"the first of a second block", with_byte_at(bit_text(long_length), 4097, '/'), 4097},
      {"the last of a long text", with_byte_at(bit_text(long_length), long_length, '\0'), std::int64_t(long_length)},
      {"the first of two", with_byte_at(with_byte_at(bit_text(long_length), 9000, 'x'), 5000, '\xb0'), 5000},
  };
  rt::testing::run_fixture fixture;
  for (const refusal_case& c : cases) EXPECT_EQ(rt::first_non_bit_char(c.text), c.expected) << c.what;
}

TEST(bit_text, every_byte_but_0_and_1_is_refused) {
  rt::testing::run_fixture fixture;
  for (int code = 0; code < 256; ++code) {
    // 2 * 4096 bytes, so position 4100 lies early in the second block; char(code) also covers '\0'
    // and the bytes above 127.
    const std::string text = with_byte_at(bit_text(2 * 4096), 4100, char(code));
    const bool bit = code == '0' || code == '1';
    // For '0' and '1' the replaced byte leaves the text all bits, so 0 is expected.
    EXPECT_EQ(rt::first_non_bit_char(text), bit ? 0 : 4100) << code;
  }
}

struct check_case {
  const char* what;
  std::string text;
  bool accepted;
  std::int64_t last_tested;
  // Across the cases, loop_end is one past last_tested when every byte passes (empty: 0 and 1;
  // "1": 1 and 2) and equal to it when a byte is refused.
  std::int64_t loop_end;
};

// Where the loop over the characters leaves off, at its first and at its last character.
TEST(bit_text, the_check_gives_where_the_loop_stops_at_both_ends) {
  // 8195 bytes, two full blocks and three more, so the refused last byte lies in a part block.
  const std::size_t long_length = 2 * 4096 + 3;
  const std::int64_t last = std::int64_t(long_length);
  const check_case cases[] = {
      {"empty", "", true, 0, 1},
      {"the first refused", with_byte_at(bit_text(long_length), 1, '2'), false, 1, 1},
      {"one byte, refused", "2", false, 1, 1},
      {"one bit", "1", true, 1, 2},
      {"the last refused", with_byte_at(bit_text(long_length), long_length, ' '), false, last, last},
      {"every one passed", bit_text(long_length), true, last, last + 1},
  };
  rt::testing::run_fixture fixture;
  for (const check_case& c : cases) {
    SCOPED_TRACE(c.what);
    const rt::bit_text_check check = rt::check_bit_text(c.text);
    EXPECT_EQ(check.accepted(), c.accepted);
    EXPECT_EQ(check.last_tested(), c.last_tested);
    EXPECT_EQ(check.loop_end(), c.loop_end);
  }
}

TEST(bit_text, the_end_of_the_run_acts_between_blocks) {
  rt::testing::run_fixture fixture;
  // The exit is requested before the call, and the text holds only bits, so nothing but the check
  // between blocks can make the call throw run_ending.
  rt::request_exit(fixture.run);
  EXPECT_THROW(rt::first_non_bit_char(bit_text(8 * 4096)), rt::run_ending);
}

}  // namespace
