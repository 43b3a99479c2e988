// Print layout on the text screen: wrapping, the pending line break, Tab, carriage return
// and line feed, line ends, scrolling of the band, and wrap_before_print.
//
// Each case is a band, a start cursor, the prints and the expected screen: rows not listed
// hold what they held before the prints (their labels "row NN" when the case labels its
// rows, else blanks).

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "runtime/core/statements/screen.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/run_fixture.hpp"
#include "tests/support/screen_checks.hpp"

namespace {

using test_support::PrintTo;

using rt::line_end;

// The text window as screen rows, 1-based and inclusive, passed to set_text_window before the
// prints.
struct band {
  int top, bottom;
};
// A 1-based row and column given to locate_cursor before the prints.
struct position {
  int row, column;
};
// One call to print_string: the text and the line end passed with it; the default none leaves the
// cursor where the text ended.
struct print_item {
  std::string text;
  line_end end = line_end::none;
};
// The cursor as the program sees it, and the pending line break.
struct reported_cursor {
  int row, column;
  // True after a row was filled up to column 80 while the move to the next row is still owed; the
  // cases expect row and column already to name column 1 of the next row, except on the band's
  // bottom row, which is reported itself.
  bool pending;
  bool operator==(const reported_cursor&) const = default;
};
// Lets gtest show a mismatched cursor, for example "(2, 1, pending)".
std::ostream& operator<<(std::ostream& out, const reported_cursor& c) {
  return out << "(" << c.row << ", " << c.column << (c.pending ? ", pending)" : ")");
}

// One parameter of print_layout; the test turns it into an expected text for each of the screen's
// rows.
struct layout_case {
  std::string name;
  band window;
  position start;
  std::vector<print_item> prints;
  std::map<int, std::string> rows;  // row -> its text without trailing blanks
  reported_cursor cursor;
  bool labelled_rows = false;  // rows 1 .. 25 start as "row 01" .. "row 25"
};

// Zero-pads rows below 10, so 7 gives "row 07" and 24 gives "row 24"; every label is six
// characters long.
std::string label(int row) {
  return (row < 10 ? "row 0" : "row ") + std::to_string(row);
}

// Reads the cursor through the runtime's own queries and the pending flag from the active run's
// screen, so the cases check what a program would be told.
reported_cursor report() {
  return {rt::cursor_row(), rt::cursor_column(), rt::active_run().screen.line_break_pending()};
}

std::string repeat(int count, char c) { return std::string(count, c); }

// Rows first .. last holding the labels of the rows below them (one scroll of the band).
std::map<int, std::string> scrolled_labels(int first, int last) {
  std::map<int, std::string> rows;
  for (int row = first; row <= last; ++row) rows[row] = label(row + 1);
  return rows;
}

// rows is taken by value, so the caller's map is untouched; entries in more replace those already
// held for the same row.
std::map<int, std::string> with(std::map<int, std::string> rows,
                                const std::map<int, std::string>& more) {
  for (const auto& [row, text] : more) rows.insert_or_assign(row, text);
  return rows;
}

std::vector<layout_case> layout_cases() {
  // Printed from column 1 this ends exactly in column 80, which leaves the break pending.
  const std::string full = repeat(80, 'a');
  // Fields in order: name, band, start, prints, expected rows, expected cursor; labelled_rows
  // stays false, so unlisted rows are expected blank.
  std::vector<layout_case> cases = {
      {"plain_text", {1, 25}, {1, 1}, {{"Hello"}}, {{1, "Hello"}}, {1, 6, false}},
      {"text_ending_in_column_80_leaves_a_pending_break", {1, 25}, {1, 1}, {{full}},
       {{1, full}}, {2, 1, true}},
      {"character_after_column_80_goes_to_the_next_row_at_once", {1, 25}, {1, 1},
       {{full + "b"}}, {{1, full}, {2, "b"}}, {2, 2, false}},
      {"long_text_wraps_over_three_rows", {1, 25}, {3, 1}, {{repeat(200, 'x')}},
       {{3, repeat(80, 'x')}, {4, repeat(80, 'x')}, {5, repeat(40, 'x')}}, {5, 41, false}},
      {"text_from_mid_row_wraps_at_column_80", {1, 25}, {7, 75}, {{"0123456789"}},
       {{7, repeat(74, ' ') + "012345"}, {8, "6789"}}, {8, 5, false}},
      {"pending_break_is_carried_out_before_the_next_text", {1, 25}, {1, 1}, {{full}, {"x"}},
       {{1, full}, {2, "x"}}, {2, 2, false}},
      {"empty_text_keeps_the_pending_break", {1, 25}, {1, 1}, {{full}, {""}}, {{1, full}},
       {2, 1, true}},
      {"carriage_return_during_a_pending_break_moves_two_rows", {1, 25}, {1, 1},
       {{full}, {"\r"}, {"x"}}, {{1, full}, {3, "x"}}, {3, 2, false}},
      {"carriage_return_after_column_80_in_one_text_moves_two_rows", {1, 25}, {1, 1},
       {{full + "\rx"}}, {{1, full}, {3, "x"}}, {3, 2, false}},
      {"carriage_return_starts_a_new_line", {1, 25}, {4, 10}, {{"ab\rcd"}},
       {{4, repeat(9, ' ') + "ab"}, {5, "cd"}}, {5, 3, false}},
      {"line_feed_starts_a_new_line", {1, 25}, {1, 1}, {{"ab\ncd"}}, {{1, "ab"}, {2, "cd"}},
       {2, 3, false}},
      {"carriage_returns_in_a_row_leave_empty_rows", {1, 25}, {1, 1}, {{"a\r\r\rb"}},
       {{1, "a"}, {4, "b"}}, {4, 2, false}},
      {"tab_from_column_1_goes_to_column_9", {1, 25}, {1, 1}, {{"\ty"}},
       {{1, repeat(8, ' ') + "y"}}, {1, 10, false}},
      {"tab_in_column_8_writes_one_blank", {1, 25}, {1, 1}, {{"1234567\ty"}},
       {{1, "1234567 y"}}, {1, 10, false}},
      {"tab_in_column_9_goes_to_column_17", {1, 25}, {1, 1}, {{"12345678\ty"}},
       {{1, "12345678" + repeat(8, ' ') + "y"}}, {1, 18, false}},
      {"tab_after_a_pending_break_fills_columns_1_to_8_of_the_next_row", {1, 25}, {1, 1},
       {{full}, {"\ty"}}, {{1, full}, {2, repeat(8, ' ') + "y"}}, {2, 10, false}},
      {"line_end_after_text_starts_a_new_line", {1, 25}, {1, 1}, {{"ab", line_end::newline}},
       {{1, "ab"}}, {2, 1, false}},
      {"line_end_after_a_text_ending_in_column_80_moves_one_row", {1, 25}, {1, 1},
       {{full, line_end::newline}, {"x"}}, {{1, full}, {2, "x"}}, {2, 2, false}},
      {"line_end_during_a_pending_break_moves_one_row", {1, 25}, {1, 1},
       {{full}, {"", line_end::newline}, {"x"}}, {{1, full}, {2, "x"}}, {2, 2, false}},
      {"empty_text_with_a_line_end_goes_to_the_next_row", {1, 25}, {6, 40},
       {{"", line_end::newline}}, {}, {7, 1, false}},
      {"pending_break_on_the_bands_bottom_row_reports_that_row", {9, 24}, {24, 1}, {{full}},
       {{24, full}}, {24, 1, true}},
      {"pending_break_on_row_22_reports_row_23", {1, 23}, {22, 1}, {{full}}, {{22, full}},
       {23, 1, true}},
  };

  // From columns 73 to 80 a Tab's last blank falls in column 80: the break is pending and
  // the next character goes to the next row.
  for (int column = 73; column <= 80; ++column) {
    // Column c is reached by printing c - 1 dots. For c = 73 the Tab's blanks fill columns 73..80,
    // which the expected row shows only as trailing blanks, and the cursor reports row 2, column 1
    // with the break pending.
    cases.push_back({"tab_from_column_" + std::to_string(column) + "_leaves_a_pending_break",
                     {1, 25}, {1, 1}, {{repeat(column - 1, '.') + "\t"}},
                     {{1, repeat(column - 1, '.')}}, {2, 1, true}});
    // The same Tab followed by "y": the pending break is carried out first, so "y" lands in column
    // 1 of row 2 and the cursor stops in column 2.
    cases.push_back({"tab_from_column_" + std::to_string(column) + "_then_a_character",
                     {1, 25}, {1, 1}, {{repeat(column - 1, '.') + "\ty"}},
                     {{1, repeat(column - 1, '.')}, {2, "y"}}, {2, 2, false}});
  }

  // Scrolling: only the band moves; its new bottom row is blank.
  const std::string bottom_text = "row 24   last";
  // These cases pass true for labelled_rows, so rows 1..8 and 25 are expected to keep their
  // labels, which shows the scroll stayed inside rows 9..24.
  cases.push_back({"new_line_on_the_bands_bottom_scrolls_only_the_band", {9, 24}, {24, 10},
                   {{"last", line_end::newline}},
                   with(scrolled_labels(9, 22), {{23, bottom_text}, {24, ""}}), {24, 1, false},
                   true});
  cases.push_back({"wrap_on_the_bands_bottom_scrolls_only_the_band", {9, 24}, {24, 1},
                   {{repeat(80, 'q') + "r"}},
                   with(scrolled_labels(9, 22), {{23, repeat(80, 'q')}, {24, "r"}}),
                   {24, 2, false}, true});
  cases.push_back({"pending_break_on_the_bands_bottom_scrolls_before_the_next_text", {9, 24},
                   {24, 1}, {{repeat(80, 'q')}, {"r"}},
                   with(scrolled_labels(9, 22), {{23, repeat(80, 'q')}, {24, "r"}}),
                   {24, 2, false}, true});
  // With the whole screen as the band, the carriage return after "z" on row 25 scrolls all rows:
  // the labels move up one, "row 25   z" reaches row 24 and row 25 is blank.
  cases.push_back({"carriage_return_on_the_last_row_scrolls_the_whole_screen", {1, 25},
                   {25, 10}, {{"z\r"}},
                   with(scrolled_labels(1, 23), {{24, "row 25   z"}, {25, ""}}), {25, 1, false},
                   true});
  // The Tab from column 73 fills row 24 up to column 80 and leaves the break pending without
  // scrolling; only "r" scrolls, so row 23 shows "row 24" with the Tab's blanks dropped as
  // trailing blanks.
  cases.push_back({"tab_on_the_bands_bottom_from_column_73_scrolls_at_the_next_text", {9, 24},
                   {24, 73}, {{"\t"}, {"r"}},
                   with(scrolled_labels(9, 22), {{23, "row 24"}, {24, "r"}}), {24, 2, false},
                   true});
  return cases;
}

// The fixture member is built before each test body and makes a fresh run active, so every case
// starts on the fresh screen.
class print_layout : public ::testing::TestWithParam<layout_case> {
 protected:
  rt::testing::run_fixture fixture;
};

TEST_P(print_layout, lays_out_the_text) {
  const layout_case& c = GetParam();
  // The labels are written before the band is set, while the whole screen is the band, so every
  // row receives one; placing each label with locate_cursor avoids any dependence on line breaks.
  if (c.labelled_rows) {
    for (int row = 1; row <= rt::text_screen_rows; ++row) {
      rt::locate_cursor(row, 1);
      rt::print_string(label(row));
    }
  }
  // The band is set before the cursor is placed because set_text_window moves the cursor to the
  // band's top row, which would undo an earlier locate.
  rt::set_text_window(c.window.top, c.window.bottom);
  rt::locate_cursor(c.start.row, c.start.column);
  for (const print_item& item : c.prints) rt::print_string(item.text, item.end);

  // Listed rows take their text, the others their label or an empty row, giving one expected text
  // per screen row.
  std::vector<std::string> rows;
  for (int row = 1; row <= rt::text_screen_rows; ++row) {
    const auto listed = c.rows.find(row);
    rows.push_back(listed != c.rows.end() ? listed->second : c.labelled_rows ? label(row) : "");
  }
  EXPECT_TRUE(test_support::screen_shows(fixture.run.screen, rows));
  EXPECT_EQ(report(), c.cursor);
  // None of these layouts may raise an error.
  EXPECT_EQ(fixture.run.signals.error_code.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(cases, print_layout, ::testing::ValuesIn(layout_cases()),
                         test_support::case_name{});

// A text lays out the same whether it is printed in one piece or byte by byte.
class one_piece_or_bytes : public ::testing::TestWithParam<std::string> {};

// Plain copies of every character and attribute cell plus the reported cursor, so two runs can be
// compared after their fixtures are gone.
struct page_snapshot {
  std::vector<std::uint8_t> characters, attributes;
  reported_cursor cursor;
  bool operator==(const page_snapshot&) const = default;
};

// Each way of printing gets its own fixture and the same band 1..23 and colours 7 on 0, so both
// start from identical screens.
template <class Print>
page_snapshot print_on_fresh_screen(const std::string& text, Print print) {
  rt::testing::run_fixture fixture;
  rt::set_text_window(1, 23);
  rt::set_color(7, 0);
  print(text);
  // The cursor is read while this fixture's run is still active, because report reads the active
  // run.
  page_snapshot snapshot{{}, {}, report()};
  for (const auto& c : fixture.run.screen.characters) snapshot.characters.push_back(c.load());
  for (const auto& a : fixture.run.screen.attributes) snapshot.attributes.push_back(a.load());
  return snapshot;
}

// Equal snapshots show that splitting the text into one-byte print_string calls changes neither
// cells nor cursor, including breaks left pending between calls.
TEST_P(one_piece_or_bytes, give_the_same_screen) {
  const std::string& text = GetParam();
  const page_snapshot whole =
      print_on_fresh_screen(text, [](const std::string& t) { rt::print_string(t); });
  const page_snapshot bytes = print_on_fresh_screen(text, [](const std::string& t) {
    for (const char byte : t) rt::print_string(std::string(1, byte));
  });
  EXPECT_EQ(whole.characters, bytes.characters);
  EXPECT_EQ(whole.attributes, bytes.attributes);
  EXPECT_EQ(whole.cursor, bytes.cursor);
}

// Builds 21 runs of one letter, each row * 7 % 80 + 1 long: row 1 gives 8 'B's, row 11 gives 77 +
// 1 = 78 'L's and row 12 gives 84 % 80 + 1 = 5 'M's. Rows divisible by 3 add a Tab, rows with
// remainder 1 a carriage return, the rest nothing, so some runs join on one row.
std::string editor_like_text() {
  std::string text;
  for (int row = 1; row <= 21; ++row) {
    text += std::string(std::size_t(row * 7 % 80) + 1, char('A' + row % 26));
    text += row % 3 == 0 ? "\t" : row % 3 == 1 ? "\r" : "";
  }
  return text;
}

// 1839 'x's fill 22 rows of 80 and 79 columns of row 23, stopping one short of the band's end;
// 2100 'y's exceed the band's 23 * 80 = 1840 cells and scroll.
INSTANTIATE_TEST_SUITE_P(
    texts, one_piece_or_bytes,
    ::testing::Values(std::string(1839, 'x'), std::string(80, 'a') + "\r" + std::string(80, 'b'),
                      std::string(72, '.') + "\t\t\tz", std::string(79, '.') + "\t\r\rw",
                      "a\tb\tc\rd\ne" + std::string(150, 'f'), editor_like_text(),
                      // Longer than the band: scrolls within rows 1 .. 23.
                      std::string(2100, 'y') + "\r\t!"));

// wrap_before_print starts a new line only when the text would run past column 80 from a
// column other than 1.
struct wrap_case {
  std::string name;
  position start;
  std::string before;  // printed first, to make a pending break
  // Only how many 'w's are passed matters; when the text fits, the cases expect the cursor not to
  // move.
  int length;
  reported_cursor cursor;
};

class wrap_before : public ::testing::TestWithParam<wrap_case> {
 protected:
  rt::testing::run_fixture fixture;
};

// Only the reported cursor is checked.
TEST_P(wrap_before, starts_a_new_line_when_the_text_would_not_fit) {
  const wrap_case& c = GetParam();
  rt::locate_cursor(c.start.row, c.start.column);
  rt::print_string(c.before);
  rt::wrap_before_print(std::string(std::size_t(c.length), 'w'));
  EXPECT_EQ(report(), c.cursor);
}

// From column 10 there are 71 columns up to 80, so 71 fits and 72 moves to row 4. The 80 'p's
// leave a pending break that counts as column 1, so even 100 characters do not move and the break
// stays pending. On row 25 of the whole-screen band the move scrolls and the cursor stays on row
// 25.
INSTANTIATE_TEST_SUITE_P(
    cases, wrap_before,
    ::testing::Values(
        wrap_case{"fits_up_to_column_80", {3, 10}, "", 71, {3, 10, false}},
        wrap_case{"runs_past_column_80", {3, 10}, "", 72, {4, 1, false}},
        wrap_case{"column_1_never_moves", {3, 1}, "", 200, {3, 1, false}},
        wrap_case{"empty_text_never_moves", {3, 80}, "", 0, {3, 80, false}},
        wrap_case{"one_character_in_column_80_fits", {3, 80}, "", 1, {3, 80, false}},
        wrap_case{"pending_break_counts_as_column_1", {3, 1}, std::string(80, 'p'), 100,
                  {4, 1, true}},
        wrap_case{"on_the_last_row_scrolls", {25, 50}, "", 40, {25, 1, false}}),
    test_support::case_name{});

// Printed cells take the current colours; the row a scroll brings in is blank in them.
class print_colours : public ::testing::Test {
 protected:
  // Reads the attribute byte of a 1-based cell of the fixture's screen.
  std::uint8_t attribute(int row, int column) { return test_support::attribute_at(fixture.run.screen, row, column); }
  rt::testing::run_fixture fixture;
};

// "ab" fills columns 1..2, the Tab's blanks columns 3..8 and "c" column 9, all expected in the set
// colours; column 10, never written, keeps the fresh 0x07.
TEST_F(print_colours, characters_and_tab_blanks_take_the_current_colours) {
  rt::set_color(20, 3);  // 16 + 4: blinking red on cyan
  rt::print_string("ab\tc");
  for (int column = 1; column <= 9; ++column) {
    EXPECT_EQ(attribute(1, column), 0x80 | 0x30 | 0x04) << "column " << column;
  }
  EXPECT_EQ(attribute(1, 10), 0x07);
}

// Colours 14 on 1 give 0x1E. Row 24, brought in by the scroll of band 9..24, is blank in that
// attribute, while rows 8 and 25 outside the band keep 0x07; ASSERT stops at the first wrong
// column.
TEST_F(print_colours, scrolled_in_row_is_blank_in_the_current_colours) {
  rt::set_text_window(9, 24);
  rt::set_color(14, 1);
  rt::locate_cursor(24, 1);
  rt::print_string("x", line_end::newline);
  EXPECT_EQ(test_support::text_row(fixture.run.screen, 23), test_support::padded_row("x"));
  for (int column = 1; column <= 80; ++column) {
    ASSERT_EQ(attribute(24, column), 0x1E) << "column " << column;
    ASSERT_EQ(attribute(25, column), 0x07) << "column " << column;
    ASSERT_EQ(attribute(8, column), 0x07) << "column " << column;
  }
}

}  // namespace
