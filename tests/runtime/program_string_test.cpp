/*
 * Tests the runtime's string operations on program_string values: how the part functions clamp
 * counts and starts, blank trimming and upper-casing, one-based substring search, unsigned byte
 * comparison, the byte-building operations with their error codes, and the buffer handling of
 * assignment, concatenation and free. Operations that can fail report through the active run's
 * error_code, so those tests build a run_fixture, while the pure ones run without one. A pending
 * error makes the failing operations return empty or zero results. Counts that need more than
 * 32-bit positions end the run with a critical-error box.
 */
#include "runtime/core/state/program_string.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "runtime/core/statements/char_codes.hpp"
#include "tests/support/run_fixture.hpp"

namespace {

using namespace std::literals;
using rt::program_string;

// The extremes of the 64-bit range, used as starts and counts to check that clamping holds where
// start plus length would overflow.
constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();

// One expected result; what names the case in the failure message.
struct string_case {
  const char* what;
  program_string actual;
  std::string expected;
};

// Every result is computed while the initializer list is built, before any check runs, and
// EXPECT_EQ reports every mismatch rather than stopping at the first.
void expect_cases(std::initializer_list<string_case> cases) {
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

// mid_part with a length counts that length from the given start even when the start lies before
// 1, and keeps only what falls at 1 or later: start 0 with length 3 covers positions 0..2 and
// gives "he". The lowest start with the highest length covers lowest .. lowest + highest - 1 = -2,
// so nothing is left. A length reaching past the end stops at the end.
TEST(program_string, parts_clamp_their_counts_and_starts) {
  expect_cases({
      {"left 2", rt::left_part("hello", 2), "he"},
      {"left 0", rt::left_part("hello", 0), ""},
      {"left negative", rt::left_part("hello", -3), ""},
      {"left beyond", rt::left_part("hello", highest), "hello"},
      {"right 2", rt::right_part("hello", 2), "lo"},
      {"right negative", rt::right_part("hello", lowest), ""},
      {"right beyond", rt::right_part("hello", 99), "hello"},
      {"mid from 2", rt::mid_part("hello", 2), "ello"},
      {"mid from the last", rt::mid_part("hello", 5), "o"},
      {"mid just after the end", rt::mid_part("hello", 6), ""},
      {"mid far beyond", rt::mid_part("hello", highest), ""},
      {"mid from 0", rt::mid_part("hello", 0), "hello"},
      {"mid from the lowest", rt::mid_part("hello", lowest), "hello"},
      {"mid 2 for 3", rt::mid_part("hello", 2, 3), "ell"},
      {"mid length beyond the end", rt::mid_part("hello", 2, highest), "ello"},
      {"mid start 0 shortens by 1", rt::mid_part("hello", 0, 3), "he"},
      {"mid start -1 shortens by 2", rt::mid_part("hello", -1, 3), "h"},
      {"mid start -2 leaves nothing", rt::mid_part("hello", -2, 3), ""},
      {"mid lowest start, highest length", rt::mid_part("hello", lowest, highest), ""},
      {"mid start 0, highest length", rt::mid_part("hello", 0, highest), "hello"},
      {"mid start beyond, with length", rt::mid_part("hello", 6, 1), ""},
      {"mid length 0", rt::mid_part("hello", 1, 0), ""},
      {"mid negative length", rt::mid_part("hello", 1, -1), ""},
      {"mid of an empty text", rt::mid_part("", 1, 1), ""},
      {"mid keeps a zero byte", rt::mid_part("a\0b"s, 2, 1), "\0"s},
  });
}

// Only code 32 counts as a blank for trimming, so tab, 160 and 0 stay; upper_case changes only
// a..z, so the bytes just outside that range and bytes above 127 pass through.
TEST(program_string, trim_takes_only_blanks_and_upper_case_only_a_to_z) {
  expect_cases({
      {"trim left", rt::trim_left_spaces("  a b  "), "a b  "},
      {"trim right", rt::trim_right_spaces("  a b  "), "  a b"},
      {"trim left keeps a tab", rt::trim_left_spaces("\t a"), "\t a"},
      {"trim right keeps a tab", rt::trim_right_spaces("a \t"), "a \t"},
      {"trim right keeps code 160 and 0", rt::trim_right_spaces("a\xa0\0"s), "a\xa0\0"s},
      {"trim left of blanks only", rt::trim_left_spaces("   "), ""},
      {"trim right of blanks only", rt::trim_right_spaces("   "), ""},
      {"trim of nothing", rt::trim_right_spaces(""), ""},
      {"upper case", rt::upper_case("azAZ09"), "AZAZ09"},
      {"upper case leaves the neighbours of a and z", rt::upper_case("`{@["), "`{@["},
      {"upper case leaves bytes above 127", rt::upper_case("\xe4\xe1\x84"), "\xe4\xe1\x84"},
  });
}

// An expected 0 means not found. Starts below 1 search from 1, as the lowest start still finds "l"
// at 3. An empty sought text is found at the start itself up to one past the end (6 for "hello")
// and not at 7.
TEST(program_string, find_substring_gives_one_based_positions) {
  struct find_case {
    std::string_view text, sought;
    std::int64_t start, expected;
  };
  const find_case cases[] = {
      {"hello", "l", 1, 3},   {"hello", "l", 4, 4},     {"hello", "l", 5, 0},
      {"hello", "lo", 1, 4},  {"hello", "x", 1, 0},     {"hello", "hello!", 1, 0},
      {"hello", "l", 0, 3},   {"hello", "l", lowest, 3}, {"hello", "h", highest, 0},
      {"hello", "", 1, 1},    {"hello", "", 6, 6},      {"hello", "", 7, 0},
      {"", "", 1, 1},         {"", "a", 1, 0},          {"YN", "N", 1, 2},
      {"a\xff\x80", "\x80", 1, 3},
  };
  for (const auto& c : cases) {
    // The start is the only difference between several cases, so it goes into the message.
    EXPECT_EQ(rt::find_substring(c.text, c.sought, c.start), c.expected)
        << '"' << c.sought << "\" in \"" << c.text << "\" from " << c.start;
  }
}

// Bytes compare as unsigned, so "\x80" is greater than "\x7f" and "\xff" greater than "a"; a
// prefix is less than the longer text even when the extra byte is zero.
TEST(program_string, comparisons_order_bytes_as_unsigned) {
  struct compare_case {
    std::string_view left, right;
    rt::truth equal, greater, less;
  };
  // Each comparison is checked against these two truth values of the runtime, not against bool.
  constexpr rt::truth yes = rt::true_value, no = rt::false_value;
  const compare_case cases[] = {
      {"abc", "abc", yes, no, no},
      {"", "", yes, no, no},
      {"ab", "abc", no, no, yes},
      {"abc", "ab", no, yes, no},
      {"", "a", no, no, yes},
      {"\x80", "\x7f", no, yes, no},
      {"\xff", "a", no, yes, no},
      {"a\x01", "a\xfe", no, no, yes},
      {"a\0"sv, "a", no, yes, no},
  };
  for (const auto& c : cases) {
    const std::string shown = '"' + std::string(c.left) + "\" vs \"" + std::string(c.right) + '"';
    EXPECT_EQ(rt::strings_equal(c.left, c.right), c.equal) << shown;
    EXPECT_EQ(rt::string_greater(c.left, c.right), c.greater) << shown;
    EXPECT_EQ(rt::string_less(c.left, c.right), c.less) << shown;
  }
}

// A code outside 0..255 raises error 5 and yields an empty string; a count of 0 or below yields an
// empty string without error, yet a bad code still raises 5 when the count is negative.
TEST(program_string, byte_operations_and_their_errors) {
  struct byte_case {
    const char* what;
    std::function<program_string()> call;
    std::string expected;
    int expected_error;
  };
  const byte_case cases[] = {
      {"char 65", [] { return rt::char_to_string(65); }, "A", 0},
      {"char 0", [] { return rt::char_to_string(0); }, "\0"s, 0},
      {"char 255", [] { return rt::char_to_string(255); }, "\xff", 0},
      {"char -1", [] { return rt::char_to_string(-1); }, "", 5},
      {"char 256", [] { return rt::char_to_string(256); }, "", 5},
      {"repeat 3 of 48", [] { return rt::repeat_char_string(3, 48); }, "000", 0},
      {"repeat 0", [] { return rt::repeat_char_string(0, 48); }, "", 0},
      {"repeat -1", [] { return rt::repeat_char_string(-1, 48); }, "", 0},
      {"repeat of code 256", [] { return rt::repeat_char_string(3, 256); }, "", 5},
      {"repeat of code -1", [] { return rt::repeat_char_string(3, -1); }, "", 5},
      {"repeat of a bad code, negative count", [] { return rt::repeat_char_string(-1, 300); }, "", 5},
      {"space 2", [] { return rt::space_string(2); }, "  ", 0},
      {"space -1", [] { return rt::space_string(-1); }, "", 0},
  };
  for (const auto& c : cases) {
    // A fresh fixture per case, so the error code one case raises does not carry into the next.
    rt::testing::run_fixture fixture;
    EXPECT_EQ(c.call(), c.expected) << c.what;
    EXPECT_EQ(fixture.run.signals.error_code.load(), c.expected_error) << c.what;
  }
}

// The first byte is read as unsigned, so "\x80xyz" gives 128 rather than a negative number; an
// empty text gives 0 and raises error 5.
TEST(program_string, first_char_code_is_unsigned_and_refuses_an_empty_text) {
  rt::testing::run_fixture fixture;
  EXPECT_EQ(rt::first_char_code("A"), 65);
  EXPECT_EQ(rt::first_char_code("\xff"), 255);
  EXPECT_EQ(rt::first_char_code("\x80xyz"), 128);
  EXPECT_EQ(fixture.run.signals.error_code.load(), 0);
  EXPECT_EQ(rt::first_char_code(""), 0);
  EXPECT_EQ(fixture.run.signals.error_code.load(), 5);
}

// With error 53 pending even valid calls return empty or 0, and the error code stays 53: the first
// error is the one kept.
TEST(program_string, failing_operations_do_nothing_while_an_error_is_pending) {
  rt::testing::run_fixture fixture;
  rt::raise_error(53);
  EXPECT_EQ(rt::char_to_string(65), "");
  EXPECT_EQ(rt::char_to_string(-1), "");
  EXPECT_EQ(rt::first_char_code("A"), 0);
  EXPECT_EQ(rt::repeat_char_string(3, 65), "");
  EXPECT_EQ(rt::space_string(3), "");
  EXPECT_EQ(fixture.run.signals.error_code.load(), 53);
}

// 2^31 = 2147483648 repetitions is already too many. The run ends by throwing run_ending after
// showing exactly one box, "Critical Error #7" with "Out of memory", and after end_process_now has
// set process_ended.
TEST(program_string, more_than_32_bit_positions_is_out_of_memory) {
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"repeat 2^31", [] { rt::repeat_char_string(std::int64_t{1} << 31, 32); }},
      {"space of the highest count", [] { rt::space_string(highest); }},
  };
  for (const auto& [what, make] : cases) {
    SCOPED_TRACE(what);
    // Built inside the loop, so boxes holds only the box of the current case.
    rt::testing::run_fixture fixture;
    EXPECT_THROW(make(), rt::run_ending);
    ASSERT_EQ(fixture.boxes.shown.size(), 1u);
    EXPECT_EQ(fixture.boxes.shown[0].caption, "Critical Error #7");
    EXPECT_EQ(fixture.boxes.shown[0].text, "Out of memory");
    EXPECT_TRUE(fixture.process_ended);
  }
}

// After reserve(64) the two appends fit the existing capacity; the check that data() still equals
// the pointer taken before shows assign_string kept the variable's own buffer, and the trailing
// zero byte survives.
TEST(program_string, a_variable_grows_in_its_own_buffer) {
  program_string text = rt::temp_string_from_text("abc");
  text.reserve(64);
  const char* buffer = text.data();
  rt::assign_string(text, rt::concat_strings(std::move(text), "d"));
  rt::assign_string(text, rt::concat_strings(std::move(text), "\0"s));
  EXPECT_EQ(text, "abcd\0"s);
  EXPECT_EQ(text.data(), buffer);
}

// Assignment copies: concatenating target with "c" yields a new result and leaves target as it
// was. free_string empties the string and gives back its storage, so its capacity falls below
// 1000.
TEST(program_string, assignment_copies_and_free_releases) {
  const program_string source = rt::temp_string_from_text("a\0b"s);
  EXPECT_EQ(source.size(), 3u);
  program_string target = rt::new_string();
  rt::assign_string(target, source);
  EXPECT_EQ(target, source);
  EXPECT_EQ(rt::concat_strings(target, "c"), "a\0bc"s);
  EXPECT_EQ(target, "a\0b"s);

  program_string large(1000, 'x');
  rt::free_string(large);
  EXPECT_TRUE(large.empty());
  EXPECT_LT(large.capacity(), 1000u);
}

}  // namespace
