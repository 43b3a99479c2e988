// input_fields as a user meets it: keys typed against the line it gives, the echo on the
// screen and the cursor.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "runtime/core/statements/line_input.hpp"
#include "runtime/core/statements/screen.hpp"
#include "runtime/core/statements/statement_check.hpp"
#include "runtime/harness/headless_run.hpp"

namespace {

using rt::input_form;

struct cursor_at {
  int row;
  int column;
};

// A program that reads one line at a given cell and keeps it.
class LineInputTest : public ::testing::Test {
 protected:
  // Each call replaces the run and resets line and returned, so a test may start several programs
  // in turn. By default the line is read at row 5, column 10, in colour 7, with the cursor hidden.
  void start(input_form form, cursor_at at = {5, 10}, int colour = 7, bool cursor_shown = false) {
    run.reset();  // one run at a time is active
    returned = false;
    line = "unchanged";
    run = std::make_unique<rt::harness::headless_run>(
        [=, this] {
          rt::set_color(colour);
          rt::locate_cursor(at.row, at.column, cursor_shown);
          rt::input_fields(line, form);
          returned = true;
          rt::halt_program_thread();
        },
        std::filesystem::temp_directory_path());
    ASSERT_TRUE(run->wait_idle());
  }

  // Types the keys and waits until the program has taken them all.
  void type(std::string_view keys) {
    run->type(keys);
    ASSERT_TRUE(run->wait_idle()) << run->screen_dump();
  }

  std::string row(int number) { return run->row_text(number); }
  std::string cells(int row_number, int column, std::size_t count) {
    // Columns are 1-based, hence column - 1.
    return run->row_text(row_number).substr(column - 1, count);
  }
  // "row,column" of where the next character goes.
  std::string cursor() {
    return std::to_string(rt::cursor_row()) + "," + std::to_string(rt::cursor_column());
  }
  bool cursor_visible() { return run->state().screen.cursor_visible.load(); }
  bool line_break_pending() { return run->state().screen.line_break_pending(); }

  rt::program_string line = "unchanged";
  bool returned = false;
  std::unique_ptr<rt::harness::headless_run> run;
};

TEST_F(LineInputTest, EnterGivesTheLineAndLeavesTheCursorAfterTheEcho) {
  start(input_form::whole_line, {5, 10}, 14);
  type("hello");
  EXPECT_FALSE(returned);
  EXPECT_TRUE(cursor_visible());
  EXPECT_EQ(cells(5, 10, 5), "hello");
  type("\r");
  ASSERT_TRUE(returned);
  EXPECT_EQ(line, "hello");
  // Enter adds no line break: the cursor stays after the echo, row 6 is untouched, and each echoed
  // cell has colour 14.
  EXPECT_EQ(cursor(), "5,15") << run->screen_dump();
  EXPECT_EQ(cells(5, 10, 6), "hello ");
  EXPECT_EQ(row(6), std::string(80, ' '));
  for (int column = 10; column < 15; ++column) EXPECT_EQ(run->attribute(5, column), 14) << column;
}

TEST_F(LineInputTest, CursorVisibilityIsGivenBackAsItWas) {
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "cursor shown" : "cursor hidden");
    start(input_form::whole_line, {3, 1}, 7, shown);
    // The cursor is shown during input even when it was hidden before.
    EXPECT_TRUE(cursor_visible());
    type("a\r");
    ASSERT_TRUE(returned);
    EXPECT_EQ(cursor_visible(), shown);
  }
}

TEST_F(LineInputTest, EmptyLineGivesEmptyText) {
  start(input_form::whole_line);
  type("\r");
  ASSERT_TRUE(returned);
  EXPECT_EQ(line, "");
  // An empty line leaves the cursor where input began.
  EXPECT_EQ(cursor(), "5,10") << run->screen_dump();
}

TEST_F(LineInputTest, BackspaceRemovesTheLastCharacterAndItsEcho) {
  start(input_form::whole_line, {5, 10}, 14);
  type("abc\b");
  EXPECT_EQ(cells(5, 10, 3), "ab ");
  EXPECT_EQ(run->attribute(5, 12), 14);
  EXPECT_EQ(cursor(), "5,12") << run->screen_dump();
  type("\b\b\b");  // the last one finds the line empty
  EXPECT_EQ(cells(5, 10, 3), "   ");
  // Backspace on an empty line changes nothing.
  EXPECT_EQ(cursor(), "5,10") << run->screen_dump();
  type("xy\r");
  ASSERT_TRUE(returned);
  EXPECT_EQ(line, "xy");
  EXPECT_EQ(cells(5, 10, 3), "xy ");
}

TEST_F(LineInputTest, BackspaceGoesBackAcrossARowWrap) {
  start(input_form::whole_line, {5, 78});
  // "abc" fills columns 78 to 80, and "d" wraps to row 6, column 1.
  type("abcd");
  EXPECT_EQ(cells(5, 78, 3), "abc");
  EXPECT_EQ(cells(6, 1, 1), "d");
  type("\b\b");
  EXPECT_EQ(cells(5, 78, 3), "ab ");
  EXPECT_EQ(cells(6, 1, 1), " ");
  // Two Backspaces remove d and c, so the cursor goes back to the last column of row 5.
  EXPECT_EQ(cursor(), "5,80") << run->screen_dump();
  type("X\r");
  ASSERT_TRUE(returned);
  EXPECT_EQ(line, "abX");
  EXPECT_EQ(cells(5, 78, 3), "abX");
  EXPECT_EQ(row(6), std::string(80, ' '));
  EXPECT_TRUE(line_break_pending());  // no line end: the break after column 80 still waits
}

TEST_F(LineInputTest, BackspaceFindsCellsThatTheBandScrolledUp) {
  start(input_form::whole_line, {25, 79});
  type("abcd");  // "cd" scrolls the screen: "ab" moves to row 24
  EXPECT_EQ(cells(24, 79, 2), "ab");
  EXPECT_EQ(cells(25, 1, 2), "cd");
  // Three Backspaces remove d, c and b, the last of them found on row 24, where the scroll moved
  // it.
  type("\b\b\b");
  EXPECT_EQ(cells(24, 79, 2), "a ");
  EXPECT_EQ(cells(25, 1, 2), "  ");
  EXPECT_EQ(cursor(), "24,80") << run->screen_dump();
  type("Z\r");
  ASSERT_TRUE(returned);
  EXPECT_EQ(line, "aZ");
  EXPECT_EQ(cells(24, 79, 2), "aZ");
}

TEST_F(LineInputTest, TabAddsBlanksToTheNextMultipleOfEight) {
  start(input_form::whole_line, {2, 1});
  type("ab\tc");
  EXPECT_EQ(cells(2, 1, 10), "ab      c ");
  type("defg\t\t");  // the line is 8 long, then 16, then 24
  type("\b\r");
  ASSERT_TRUE(returned);
  // "ab" plus Tab makes 8 characters, and "cdefg" brings the line to 13. The two Tabs pad it to 16
  // and 24, and Backspace leaves 23: 13 characters and 10 blanks, with the cursor at column 24.
  EXPECT_EQ(line, "ab      cdefg" + std::string(10, ' '));
  EXPECT_EQ(cursor(), "2,24") << run->screen_dump();
}

TEST_F(LineInputTest, LineStopsAt255Characters) {
  start(input_form::whole_line, {1, 1});
  type(std::string(250, 'x') + "\t");  // six blanks would pass the limit: ignored
  // 250 characters fill rows 1 to 3 and ten cells of row 4, so the cursor is at 4,11.
  EXPECT_EQ(cursor(), "4,11") << run->screen_dump();
  type("yyyyyz");
  // Five y make 255 characters, so the z is refused and not echoed.
  EXPECT_EQ(cells(4, 1, 16), std::string(10, 'x') + "yyyyy ");
  EXPECT_EQ(cursor(), "4,16") << run->screen_dump();
  type("\b1");
  EXPECT_EQ(cells(4, 1, 16), std::string(10, 'x') + "yyyy1 ");
  // At 255 characters, both the 2 and the Tab are refused.
  type("2\t\r");
  ASSERT_TRUE(returned);
  EXPECT_EQ(line, std::string(250, 'x') + "yyyy1");
  EXPECT_EQ(line.size(), 255u);
  EXPECT_EQ(cursor(), "4,16") << run->screen_dump();
}

TEST_F(LineInputTest, IgnoredKeysLeaveLineAndScreenAlone) {
  start(input_form::whole_line);
  type("a");
  // Line feed, codes 11, 12 and 28 to 31, Delete, the arrows, F1 and extended Alt keys are neither
  // kept nor echoed.
  for (const int code : {10, 11, 12, 28, 29, 30, 31, 127}) run->press(std::uint8_t(code));
  run->press(rt::special_key::left);
  run->press(rt::special_key::f1);
  run->press('x', {false, false, true});  // Alt+X, extended
  type("b\r");
  ASSERT_TRUE(returned);
  EXPECT_EQ(line, "ab");
  EXPECT_EQ(cells(5, 10, 3), "ab ");
  EXPECT_EQ(cursor(), "5,12") << run->screen_dump();
}

TEST_F(LineInputTest, BellIsNotKeptButPauses) {
  start(input_form::whole_line);
  type("a");
  const double before = run->state().clock().now_ms();
  type("\a");
  // The Bell takes at least 250 ms on the run's clock and adds nothing to the line or the screen.
  EXPECT_GE(run->state().clock().now_ms() - before, 250);
  type("b\r");
  ASSERT_TRUE(returned);
  EXPECT_EQ(line, "ab");
  EXPECT_EQ(cells(5, 10, 3), "ab ");
}

TEST_F(LineInputTest, EscAndCtrlLettersAreKeptAndEchoedAsGlyphs) {
  start(input_form::whole_line);
  const std::string kept = {'\x1b', '\x01', '\x06', '\x0e', '\x1a', '\xe9'};
  type(kept + "\r");
  ASSERT_TRUE(returned);
  EXPECT_EQ(line, kept);
  // Esc, Ctrl letters and 0xE9 are kept as their bytes and appear in the cells as glyphs. Six keys
  // leave the cursor at column 16.
  EXPECT_EQ(cells(5, 10, kept.size()), kept);
  EXPECT_EQ(cursor(), "5,16") << run->screen_dump();
}

// whole_line gives commas and quotes no special meaning.
TEST_F(LineInputTest, WholeLineKeepsCommasAndQuotes) {
  start(input_form::whole_line);
  type("\"a\",b\"\r");
  ASSERT_TRUE(returned);
  EXPECT_EQ(line, "\"a\",b\"");
}

struct field_case {
  const char* name;
  const char* keys;   // ending with Enter
  const char* field;  // what the target receives
  const char* echo;   // what stays on the screen
};

// The cases show one_field refusing a comma outside quotes and treating a leading quote as opening
// a value in which commas are allowed. After the closing quote it refuses everything but Backspace
// and Enter. The quotes stay on screen but not in the field, and a quote inside an unquoted value
// is kept.
const field_case field_cases[] = {
    {"plain name", "data.bin\r", "data.bin", "data.bin"},
    {"comma refused outside quotes", "a,b,\r", "ab", "ab"},
    {"comma as first character refused", ",x\r", "x", "x"},
    {"comma inside a quoted value", "\"a,b\r", "a,b", "\"a,b"},
    {"closed quoted value", "\"a,b\"\r", "a,b", "\"a,b\""},
    {"nothing after the closing quote", "\"ab\"c,\"\t\r", "ab", "\"ab\""},
    {"Backspace after the closing quote", "\"ab\"x\by\"\r", "aby", "\"aby\""},
    {"lone opening quote", "\"\r", "", "\""},
    {"two quotes", "\"\"\r", "", "\"\""},
    {"empty line", "\r", "", ""},
    {"quote inside an unquoted value", "a\"b\"c\r", "a\"b\"c", "a\"b\"c"},
    {"comma after a quote inside an unquoted value", "a\",b\r", "a\"b", "a\"b"},
    {"Tab inside a quoted value", "\"a\tb\"\r", "a      b", "\"a      b\""},
    {"Esc kept in a field", "a\x1b\r", "a\x1b", "a\x1b"},
};

TEST_F(LineInputTest, OneFieldRefusesKeysThatWouldMakeItInvalid) {
  for (const field_case& test : field_cases) {
    // Each case starts a fresh run at row 9, column 35.
    start(input_form::one_field, {9, 35});
    type(test.keys);
    ASSERT_TRUE(returned) << test.name;
    EXPECT_EQ(line, test.field) << test.name;
    const std::string echo = test.echo;
    // The cell after the echo must be blank, so no refused key was echoed.
    EXPECT_EQ(cells(9, 35, echo.size() + 1), echo + " ") << test.name;
    EXPECT_EQ(cursor(), "9," + std::to_string(35 + echo.size())) << test.name;
  }
}

TEST_F(LineInputTest, OneFieldStopsAt255Characters) {
  start(input_form::one_field, {1, 1});
  type("\"" + std::string(254, 'q') + "\"");  // the closing quote would be the 256th
  type("\r");
  ASSERT_TRUE(returned);
  // The opening quote counts toward the 255, so 254 q fill the line and the field holds only them.
  EXPECT_EQ(line, std::string(254, 'q'));
}

TEST_F(LineInputTest, EndingRunReturnsAtOnceAndLeavesTheTargetAlone) {
  for (const input_form form : {input_form::whole_line, input_form::one_field}) {
    SCOPED_TRACE(form == input_form::whole_line ? "whole line" : "one field");
    start(form);
    type("abc");
    // Closing the window makes input_fields return with the target still "unchanged", for both
    // forms.
    run->close();
    EXPECT_TRUE(returned);
    EXPECT_EQ(line, "unchanged");
  }
}

}  // namespace
