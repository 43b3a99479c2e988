// The display of the current byte on rows 12 to 16, as each pass leaves it after its last
// step: the passes run on their own, handed the state that the new-file prompt leaves.

#include <gtest/gtest.h>

#include <filesystem>

#include "bitfile/bitfile_program.hpp"
#include "bitfile_run.hpp"
#include "runtime/core/statements/files.hpp"
#include "runtime/core/statements/screen.hpp"
#include "tests/support/run_fixture.hpp"
#include "tests/support/screen_checks.hpp"

namespace bitfile::testing {
namespace {

class byte_display_test : public ::testing::Test {
 protected:
  // start() must reach the main menu. Each test then sets the prompts' results by hand and calls
  // the passes directly on the same fixture.
  byte_display_test() {
    fixture.run.files.directory = folder.string();
    EXPECT_EQ(program.start(), section::main_menu);
  }

  // Runs one pass over `input` in `mode` and gives what it wrote.
  std::string pass(char mode, std::string_view input) {
    program.menu_key = std::string(1, mode);
    program.file_data = input;
    program.new_name = "out";
    const section next = program.open_new_file();
    // open_new_file must hand over to the pass that matches the mode.
    EXPECT_EQ(next, mode == 'A' ? section::ascii_to_base2 : section::base2_to_ascii);
    EXPECT_EQ(mode == 'A' ? program.ascii_to_base2() : program.base2_to_ascii(), section::restart);
    // The pass must leave no file open before its output is read.
    EXPECT_EQ(fixture.run.files.open_count(), 0);
    return test_support::read_file(folder / "out");
  }

  std::string row(int number) const { return test_support::text_row(fixture.run.screen, number); }
  int colour(int row_number, int column) const {
    return test_support::attribute_at(fixture.run.screen, row_number, column) & 0x0F;
  }
  // The label in colour 15, then the value in colour 14 up to its last column.
  void expect_colours(int row_number, int label_length, int last_value_column) const {
    // For example, row 12 with label_length 14 and last_value_column 16: "  Byte Number:" is
    // colour 15, and " 1" in columns 15 to 16 is colour 14.
    for (int column = 1; column <= label_length; ++column) EXPECT_EQ(colour(row_number, column), 15) << column;
    for (int column = label_length + 1; column <= last_value_column; ++column) {
      EXPECT_EQ(colour(row_number, column), 14) << column;
    }
  }
  // Where a step leaves the cursor: the last byte shown once more, as its step showed it.
  void expect_cursor_after_step(char mode, int row_number, int column) {
    // The ternary is used only for its call; the display step runs once more for the last byte.
    mode == 'A' ? program.ascii_byte_display() : program.base2_byte_display();
    EXPECT_EQ(fixture.run.screen.cursor_row.load(), row_number);
    EXPECT_EQ(fixture.run.screen.cursor_column.load(), column);
  }
  void expect_rows(const std::array<std::string, 5>& rows_12_to_16) const {
    // Rows 12 to 16, each compared with its text padded to the full row.
    for (int offset = 0; offset < 5; ++offset) {
      EXPECT_EQ(row(12 + offset), padded_row(rows_12_to_16[offset])) << "row " << 12 + offset;
    }
  }

  rt::testing::run_fixture fixture;
  test_support::temporary_folder temporary;
  const std::filesystem::path& folder = temporary.path();
  bitfile_program program;
};

TEST_F(byte_display_test, mode_a_shows_the_number_the_decimal_and_the_hexadecimal_value) {
  EXPECT_EQ(pass('A', "A"), "01000001");
  expect_rows({"  Byte Number: 1 ", "", "Decimal Value: 65   ", "", "    Hex Value: 41"});
  expect_colours(12, 14, 16);
  expect_colours(14, 14, 19);
  expect_colours(16, 15, 17);
  // Column 18 is one past "    Hex Value: 41", which is 17 characters.
  expect_cursor_after_step('A', 16, 18);
  EXPECT_TRUE(fixture.run.screen.cursor_visible.load());
}

struct hex_case {
  char byte;
  const char* decimal_row;
  const char* hex_row;
};

TEST_F(byte_display_test, mode_a_always_shows_two_hexadecimal_digits) {
  const hex_case cases[] = {
      {'\0', "Decimal Value: 0", "    Hex Value: 00"},
      {'\n', "Decimal Value: 10", "    Hex Value: 0A"},
      {'\xff', "Decimal Value: 255", "    Hex Value: FF"},
  };
  for (const hex_case& byte : cases) {
    SCOPED_TRACE(byte.hex_row);
    // The output is removed between cases so that each pass creates it again in the same run.
    std::filesystem::remove(folder / "out");
    pass('A', std::string(1, byte.byte));
    EXPECT_EQ(row(14), padded_row(byte.decimal_row));
    EXPECT_EQ(row(16), padded_row(byte.hex_row));
    expect_colours(16, 15, 17);
  }
}

TEST_F(byte_display_test, mode_a_blanks_cover_the_digits_of_a_longer_value) {
  // The last byte is 7 after 255, and the decimal row shows "7" with no digits of 255 left behind.
  pass('A', "\xff\x07");
  expect_rows({"  Byte Number: 2 ", "", "Decimal Value: 7", "", "    Hex Value: 07"});
}

TEST_F(byte_display_test, mode_a_counts_the_bytes_from_one) {
  pass('A', std::string(1234, 'x'));
  EXPECT_EQ(row(12), padded_row("  Byte Number: 1234 "));
}

TEST_F(byte_display_test, an_empty_input_shows_nothing_and_writes_an_empty_file) {
  for (const char mode : {'A', 'B'}) {
    SCOPED_TRACE(::testing::Message() << "mode " << mode);
    std::filesystem::remove(folder / "out");
    EXPECT_EQ(pass(mode, ""), "");
    // An empty input leaves rows 12 to 16 blank in both modes.
    expect_rows({"", "", "", "", ""});
  }
}

TEST_F(byte_display_test, mode_b_shows_no_number_for_the_first_group) {
  EXPECT_EQ(pass('B', "01000001"), "A");
  expect_rows({"  Byte Number:", "", " Binary Value: 01000001", "", "Decimal Value: 65   "});
  expect_colours(12, 14, 14);
  expect_colours(14, 15, 23);
  expect_colours(16, 14, 19);
  // Column 21 is one past "Decimal Value: 65   ", which is 20 characters.
  expect_cursor_after_step('B', 16, 21);
}

struct group_number_case {
  int groups;
  const char* number_row;
};

TEST_F(byte_display_test, mode_b_shows_the_number_of_groups_before_the_last) {
  // The number shown is one less than the group count; for example, 1001 groups show 1000.
  const group_number_case cases[] = {{2, "  Byte Number: 1 "}, {9, "  Byte Number: 8 "}, {1001, "  Byte Number: 1000 "}};
  for (const group_number_case& group : cases) {
    SCOPED_TRACE(::testing::Message() << group.groups << " groups");
    std::filesystem::remove(folder / "out");
    // 8 × groups ones make that many bytes of 0xFF.
    EXPECT_EQ(pass('B', std::string(8u * group.groups, '1')), std::string(group.groups, '\xff'));
    EXPECT_EQ(row(12), padded_row(group.number_row));
    // The last value column is the row text's full length, so its trailing blank must be colour 14
    // too.
    expect_colours(12, 14, int(std::string_view(group.number_row).size()));
  }
}

TEST_F(byte_display_test, mode_b_writes_a_short_last_group_over_the_start_of_the_one_before) {
  // "01000001" gives 'A', and the short "101" gives byte 0. Its digits cover the first three of
  // "01000001", so the row shows "10100001".
  EXPECT_EQ(pass('B', "01000001101"), std::string("A\0", 2));
  expect_rows({"  Byte Number: 1 ", "", " Binary Value: 10100001", "", "Decimal Value: 0    "});
}

TEST_F(byte_display_test, mode_b_blanks_cover_the_digits_of_a_longer_value) {
  EXPECT_EQ(pass('B', "1111111100000111"), "\xff\x07");
  EXPECT_EQ(row(16), padded_row("Decimal Value: 7"));
  // After the one-digit 7 the cursor is at column 20, one earlier than after 65.
  expect_cursor_after_step('B', 16, 20);
}

}  // namespace
}  // namespace bitfile::testing
