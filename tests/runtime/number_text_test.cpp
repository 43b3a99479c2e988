/*
 * Checks the runtime's conversions between numbers and text with tables of cases. Decimal text
 * puts a blank where a minus sign would go. Hex text is upper case and shows the value's
 * two's-complement bits. text_to_number reads a leading decimal or &H hex number and stops at the
 * first character that cannot continue it.
 */
#include "runtime/core/state/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// Shorthands for the extremes of each integer type, so the tables can check the edges where
// negation or width overflows.
template <class Integer>
constexpr Integer lowest = std::numeric_limits<Integer>::min();
template <class Integer>
constexpr Integer highest = std::numeric_limits<Integer>::max();

TEST(number_text, decimal_text_has_a_blank_or_a_minus_sign) {
  struct int32_case {
    std::int32_t value;
    const char* expected;
  };
  // The lowest value has no positive counterpart, so it checks that the sign and digits come out
  // whole.
  const int32_case int32_cases[] = {
      {65, " 65"}, {-3, "-3"}, {0, " 0"},
      {lowest<std::int32_t>, "-2147483648"}, {highest<std::int32_t>, " 2147483647"},
  };
  for (const auto& c : int32_cases) EXPECT_EQ(rt::int32_to_text(c.value), c.expected) << c.value;

  struct int64_case {
    std::int64_t value;
    const char* expected;
  };
  const int64_case int64_cases[] = {
      {0, " 0"}, {-1, "-1"}, {5'000'000'000, " 5000000000"},
      {lowest<std::int64_t>, "-9223372036854775808"}, {highest<std::int64_t>, " 9223372036854775807"},
  };
  for (const auto& c : int64_cases) EXPECT_EQ(rt::int64_to_text(c.value), c.expected) << c.value;
}

TEST(number_text, hex_is_upper_case_without_leading_zeros) {
  struct hex_case {
    std::int64_t value;
    const char* expected;
  };
  // Values within the 32-bit signed range print as 32-bit patterns, so -1 gives eight F's. One
  // below that range switches to sixteen digits, as in FFFFFFFF7FFFFFFF.
  const hex_case cases[] = {
      {0, "0"},
      {15, "F"},
      {16, "10"},
      {255, "FF"},
      {0xABCDEF, "ABCDEF"},
      {4'294'967'295, "FFFFFFFF"},
      {-1, "FFFFFFFF"},
      {lowest<std::int32_t>, "80000000"},
      {std::int64_t{lowest<std::int32_t>} - 1, "FFFFFFFF7FFFFFFF"},
      {lowest<std::int64_t>, "8000000000000000"},
      {highest<std::int64_t>, "7FFFFFFFFFFFFFFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::number_to_hex(c.value), c.expected) << c.value;
}

TEST(number_text, text_to_number_reads_up_to_the_first_character_that_does_not_fit) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  struct number_case {
    std::string text;
    double expected;
  };
  // Leading blanks and tabs are skipped but a newline is not. D and d serve as exponent letters,
  // and an exponent with no digits is left unread, so "1e" gives 1. After &H only hex digits
  // count, with no sign or blank allowed. Overflow gives infinity and underflow gives zero. The
  // exponent applies to the whole digit string: 400 zeros then 1 with e400 gives 0.1, not zero.
  const number_case cases[] = {
      {"", 0},
      {" \t ", 0},
      {"42", 42},
      {"  \t 42", 42},
      {"\n5", 0},
      {"-3", -3},
      {"+7", 7},
      {"1.5", 1.5},
      {".5", 0.5},
      {"-.25", -0.25},
      {"5.", 5},
      {"1e3", 1000},
      {"1E3", 1000},
      {"1D3", 1000},
      {"1d-2", 0.01},
      {"2E+2", 200},
      {"1e", 1},
      {"1e+", 1},
      {"12abc", 12},
      {"1 2", 1},
      {"1.2.3", 1.2},
      {"1e2e3", 100},
      {"0x10", 0},
      {"abc", 0},
      {"-", 0},
      {".", 0},
      {"-e5", 0},
      {"&H", 0},
      {"&h", 0},
      {"&HFF", 255},
      {"&hff", 255},
      {"&h0F", 15},
      {" \t&h7f", 127},
      {"&h1g", 1},
      {"&HG", 0},
      {"& H1", 0},
      {"&H-1", 0},
      {"&HFFFFFFFFFFFFFFFF", 18446744073709551615.0},
      {"&H" + std::string(20, 'F'), std::pow(16.0, 20)},
      {"1e400", infinity},
      {"-1e400", -infinity},
      {"1e-400", 0},
      {"1e99999999999999999999", infinity},
      {"1" + std::string(400, '0') + "e-5", infinity},
      {"0." + std::string(400, '0') + "1e-5", 0},
      {"0." + std::string(400, '0') + "1e400", 0.1},
      {"0e999999", 0},
  };
  for (const auto& c : cases) {
    const double actual = rt::text_to_number(c.text);
    // Infinite expectations are compared exactly; the others allow the four units in the last
    // place that EXPECT_DOUBLE_EQ accepts.
    if (std::isinf(c.expected)) {
      EXPECT_EQ(actual, c.expected) << '"' << c.text << '"';
    } else {
      EXPECT_DOUBLE_EQ(actual, c.expected) << '"' << c.text << '"';
    }
  }
}

}  // namespace
