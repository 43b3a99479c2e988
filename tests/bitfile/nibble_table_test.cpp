// The nibble table's two lookups: exactly the 16 keys of each direction match, anything
// else gives the empty string, and an error pending at the call gives it at once.

#include <gtest/gtest.h>

#include <string>

#include "bitfile/nibble_table.hpp"
#include "runtime/core/statements/errors.hpp"
#include "tests/support/run_fixture.hpp"

namespace {

using bitfile::bits_to_hex_digit;
using bitfile::hex_digit_to_bits;

class nibble_table_test : public ::testing::Test {
 protected:
  rt::testing::run_fixture fixture;
};

struct row_case {
  const char* hex_digit;
  const char* bit_characters;
};

constexpr row_case every_row[] = {
    {"0", "0000"}, {"1", "0001"}, {"2", "0010"}, {"3", "0011"}, {"4", "0100"}, {"5", "0101"},
    {"6", "0110"}, {"7", "0111"}, {"8", "1000"}, {"9", "1001"}, {"A", "1010"}, {"B", "1011"},
    {"C", "1100"}, {"D", "1101"}, {"E", "1110"}, {"F", "1111"},
};

TEST_F(nibble_table_test, every_row_maps_both_ways_and_back) {
  for (const row_case& row : every_row) {
    SCOPED_TRACE(row.hex_digit);
    EXPECT_EQ(bits_to_hex_digit(row.bit_characters), row.hex_digit);
    EXPECT_EQ(hex_digit_to_bits(row.hex_digit), row.bit_characters);
    EXPECT_EQ(hex_digit_to_bits(bits_to_hex_digit(row.bit_characters)), row.bit_characters);
  }
}

TEST_F(nibble_table_test, texts_that_are_no_key_give_the_empty_string) {
  const std::string no_bit_characters[] = {
      "", "1", "10", "101", "10101", "00000000",         // wrong lengths
      "1010 ", " 1010", "10 10", "1\t010",                // blanks and tabs around or inside
      "2000", "abcd", "101a", std::string("10\0" "1", 4), // other characters
      "A", "0",                                           // digits are keys of the other way
  };
  for (const std::string& text : no_bit_characters) {
    EXPECT_EQ(bits_to_hex_digit(text), "") << '"' << text << '"';
  }
  const std::string no_hex_digit[] = {
      "", "a", "b", "c", "d", "e", "f",  // only upper case matches
      "0A", "00", "10",                  // wrong lengths
      "A ", " A", "G", "g", "-", std::string(1, '\0'), "\xC1",
      "0000",                            // bits are keys of the other way
  };
  for (const std::string& text : no_hex_digit) {
    EXPECT_EQ(hex_digit_to_bits(text), "") << '"' << text << '"';
  }
}

TEST_F(nibble_table_test, an_error_pending_at_the_call_gives_the_empty_string_and_stays) {
  rt::raise_error(rt::bad_file_name);
  const std::string bits = "0000";
  const std::string digit = "0";
  EXPECT_EQ(bits_to_hex_digit(bits), "");
  EXPECT_EQ(hex_digit_to_bits(digit), "");
  EXPECT_EQ(bits, "0000");
  EXPECT_EQ(digit, "0");
  EXPECT_EQ(fixture.run.signals.error_code.load(), rt::bad_file_name);
}

TEST_F(nibble_table_test, the_result_is_a_copy_of_its_own) {
  std::string bits = "1100";
  rt::program_string digit = bits_to_hex_digit(bits);
  EXPECT_EQ(bits, "1100");
  digit[0] = 'X';
  rt::program_string again = hex_digit_to_bits("C");
  again[0] = '0';
  EXPECT_EQ(bits_to_hex_digit("1100"), "C");
  EXPECT_EQ(hex_digit_to_bits("C"), "1100");
  EXPECT_EQ(bitfile::nibble_table[12].bit_characters, "1100");
}

// The lookup's steps are statements: the end of the run stops the thread inside it.
TEST_F(nibble_table_test, the_per_statement_check_runs_inside_the_lookup) {
  rt::request_exit(fixture.run);
  EXPECT_THROW(bits_to_hex_digit("1111"), rt::run_ending);
  fixture.run.signals.event_pending.store(true);
  EXPECT_THROW(hex_digit_to_bits("no key"), rt::run_ending);
}

}  // namespace
