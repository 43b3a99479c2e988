// The editor of the text-to-pixels mode: scripts of keys against the rows of its window,
// its cursor and typed_text, and long random scripts against the layout of typed_text.

#include <random>

#include "runtime/core/statements/screen.hpp"
#include "tests/pixeltext/pixeltext_session.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/screen_checks.hpp"

namespace pixeltext_test {
namespace {

using test_support::PrintTo;

constexpr int window_rows = 23;
constexpr std::size_t window_cells = 23 * 80 - 1;
const std::string editor_hint = std::string(14, ' ') + "Start Typing Above This Line - Hit <Esc> When Done" +
                                std::string(16, ' ');

// `count` distinct-looking characters, so that a misplaced one shows.
std::string filler(std::size_t count) {
  static constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += alphabet[i % alphabet.size()];
  return text;
}

// The rows that `text` fills from row 1, 80 characters each (rows 1 to 23 at most).
std::vector<std::string> rows_of(std::string_view text) {
  std::vector<std::string> rows;
  for (std::size_t start = 0; start < text.size(); start += 80) rows.emplace_back(text.substr(start, 80));
  return rows;
}

void open_editor(pixeltext_session& session) {
  ASSERT_TRUE(session.idle()) << session.dump();
  session.harness.type("t");
  ASSERT_TRUE(session.idle()) << session.dump();
}

// The editor's window shows `rows` from row 1 above its hint, and the cursor where given.
void expect_window_rows(pixeltext_session& session, std::vector<std::string> rows,
                        std::optional<test_support::cursor_at> cursor = std::nullopt) {
  rows.resize(window_rows);
  rows.push_back(editor_hint);
  EXPECT_TRUE(test_support::screen_shows(session.screen(), rows, cursor)) << session.dump();
}

struct editor_case {
  const char* name;
  std::vector<key_step> keys;
  std::vector<std::string> rows;  // rows 1 onwards; the rest of the window is blank
  int cursor_row;                 // where the cursor is kept, with a line break pending or not
  int cursor_column;
  bool line_break_pending;
  std::string typed_text;
};

std::vector<std::string> with_last_row(std::vector<std::string> rows, std::string last) {
  rows.push_back(std::move(last));
  return rows;
}

const std::string full_window = filler(window_cells);
const std::string full_rows_22 = filler(22 * 80);
const std::vector<std::string> rows_22 = rows_of(full_rows_22);
const std::string chars_78 = full_window.substr(0, window_cells - 1);

const editor_case editor_cases[] = {
    {"PlainText", {"Hello"}, {"Hello"}, 1, 6, false, "Hello"},
    {"CarriageReturnStartsTheNextRow", {"ab\rcd"}, {"ab", "cd"}, 2, 3, false, "ab\rcd"},
    {"TabGoesToTheNextColumnOf8kPlus1", {"a\tb"}, {"a       b"}, 1, 10, false, "a\tb"},
    {"FullWindowStopsOnTheLastCell", {full_window}, rows_of(full_window), 23, 80, false, full_window},
    {"LastCellIgnoresEnter", {full_window, "\r"}, rows_of(full_window), 23, 80, false, full_window},
    {"LastCellCharacterRemovesColumn79", {full_window, "Z"}, rows_of(chars_78), 23, 79, false, chars_78},
    {"LastCellBackspaceRemovesColumn79", {full_window, "\b"}, rows_of(chars_78), 23, 79, false, chars_78},
    {"LastCellTabRemovesColumn79", {full_window, "\t"}, rows_of(chars_78), 23, 79, false, chars_78},
    {"LastCellControlCodeRemovesColumn79", {full_window, "\x01"}, rows_of(chars_78), 23, 79, false, chars_78},
    {"LastCellArrowRemovesColumn79", {full_window, rt::special_key::left}, rows_of(chars_78), 23, 79, false,
     chars_78},
    {"LastCellRetypedCharacterGoesToColumn79", {full_window, "ZQ"}, rows_of(chars_78 + "Q"), 23, 80, false,
     chars_78 + "Q"},
    {"EnterAfterFullRow22IsIgnored", {full_rows_22, "\r"}, rows_22, 22, 80, true, full_rows_22},
    {"EnterOnRow23IsIgnored", {full_rows_22, "ab\r"}, with_last_row(rows_22, "ab"), 23, 3, false,
     full_rows_22 + "ab"},
    {"TabAfterFullRow22FillsRow23To8", {full_rows_22, "\t"}, rows_22, 23, 9, false, full_rows_22 + "\t"},
    {"TabOnRow23FromColumn57GoesTo65", {full_rows_22, filler(56), "\t"}, with_last_row(rows_22, filler(56)), 23, 65,
     false, full_rows_22 + filler(56) + "\t"},
    {"TabOnRow23FromColumn64GoesTo65", {full_rows_22, filler(63), "\t"}, with_last_row(rows_22, filler(63)), 23, 65,
     false, full_rows_22 + filler(63) + "\t"},
    {"TabOnRow23FromColumn65IsIgnored", {full_rows_22, filler(64), "\t"}, with_last_row(rows_22, filler(64)), 23, 65,
     false, full_rows_22 + filler(64)},
    {"TabOnRow23FromColumn71IsIgnored", {full_rows_22, filler(70), "\t"}, with_last_row(rows_22, filler(70)), 23, 71,
     false, full_rows_22 + filler(70)},
    {"EnterAfterFullRowLeavesTheNextRowEmpty", {filler(80), "\r"}, {filler(80)}, 3, 1, false, filler(80) + "\r"},
    {"EnterAfterFullRow21GoesToRow23", {filler(21 * 80), "\r"}, rows_of(filler(21 * 80)), 23, 1, false,
     filler(21 * 80) + "\r"},
    {"BackspaceAfterEnterAfterFullRowLeavesTheBreakPending", {filler(80), "\r\b"}, {filler(80)}, 1, 80, true,
     filler(80)},
    {"TabFromColumn73LeavesTheBreakPending", {filler(75), "\t"}, {filler(75)}, 1, 80, true, filler(75) + "\t"},
    {"CharacterAfterTabFromColumn73GoesToTheNextRow", {filler(75), "\tx"}, {filler(75), "x"}, 2, 2, false,
     filler(75) + "\tx"},
    {"BackspaceAfterTab", {"ab\t\b"}, {"ab"}, 1, 3, false, "ab"},
    {"BackspaceAfterTabFromColumn73", {filler(75), "\t\b"}, {filler(75)}, 1, 76, false, filler(75)},
    {"BackspaceAfterCarriageReturn", {"ab\r\b"}, {"ab"}, 1, 3, false, "ab"},
    {"BackspaceAfterColumn80StaysInColumn80", {filler(80), "\b"}, {filler(79)}, 1, 80, false, filler(79)},
    {"CharacterAfterThatBackspaceGoesToColumn80", {filler(80), "\bZ"}, {filler(79) + "Z"}, 1, 80, true,
     filler(79) + "Z"},
    {"BackspaceAfterColumn1OfTheNextRow", {filler(81), "\b"}, {filler(80)}, 2, 1, false, filler(80)},
    {"SecondBackspaceCrossesIntoColumn80", {filler(81), "\b\b"}, {filler(79)}, 1, 80, false, filler(79)},
    {"BackspaceOnEmptyTextDoesNothing", {"\b"}, {}, 1, 1, false, ""},
    {"BackspaceRemovingTheOnlyTab", {"\t\b"}, {}, 1, 1, false, ""},
    {"BackspaceRemovingTheOnlyCarriageReturn", {"\r\b"}, {}, 1, 1, false, ""},
    // The character 127 from the keyboard is the extended Delete key: only its byte 0 arrives.
    {"DeleteCharacterIsTheDeleteKey", {"ab\x7f"}, {"ab"}, 1, 3, false, "ab"},
    {"ExtendedKeysChangeNothing",
     {"ab", rt::special_key::f1, rt::special_key::f12, rt::special_key::up, rt::special_key::down,
      rt::special_key::left, rt::special_key::right, rt::special_key::home, rt::special_key::end,
      rt::special_key::page_up, rt::special_key::page_down, rt::special_key::insert, rt::special_key::delete_key},
     {"ab"}, 1, 3, false, "ab"},
    {"ControlCodesAndHighBytesChangeNothing", {"ab\x01\x07\x0a\x0b\x0c\x0e\x1a\x1c\x1f\x80\xe9\xff"}, {"ab"}, 1, 3,
     false, "ab"},
    {"TypedCaseIsKept", {"aBc"}, {"aBc"}, 1, 4, false, "aBc"},
};

class EditorScript : public testing::TestWithParam<editor_case> {};

TEST_P(EditorScript, LeavesTheExpectedWindowCursorAndText) {
  const editor_case& script = GetParam();
  pixeltext_session session;
  open_editor(session);
  session.press(script.keys);
  ASSERT_TRUE(session.idle()) << session.dump();
  expect_window_rows(session, script.rows, test_support::cursor_at{script.cursor_row, script.cursor_column});
  EXPECT_EQ(session.screen().line_break_pending(), script.line_break_pending);
  EXPECT_TRUE(session.screen().cursor_visible.load());
  EXPECT_EQ(session.program.typed_text, script.typed_text);
  // Everything is written in light grey on black.
  for (int row = 1; row <= window_rows; ++row) {
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(session.harness.attribute(row, column), 7);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, EditorScript, testing::ValuesIn(editor_cases),
                         test_support::case_name{});

// Only a key text pushed by hand can hold the byte 127; it is stored and drawn.
TEST(Editor, StoresAndDrawsAByte127) {
  pixeltext_session session;
  open_editor(session);
  session.harness.type("a");
  ASSERT_TRUE(session.idle());
  session.harness.state().keyboard.push(rt::key_text{1, {127, 0}});
  session.harness.type("b");
  ASSERT_TRUE(session.idle());
  EXPECT_EQ(session.program.typed_text, "a\x7f" "b");
  EXPECT_EQ(session.harness.row_text(1).substr(0, 3), "a\x7f" "b");
}

TEST(Editor, EscOnAnEmptyTextRestartsAtTheMainMenu) {
  pixeltext_session session;
  open_editor(session);
  session.harness.type("\b\x1b");
  ASSERT_TRUE(session.idle());
  expect_main_menu(session);
  EXPECT_EQ(session.program.typed_text, "");
  EXPECT_EQ(session.program.bit_string, "");
  EXPECT_TRUE(session.program.return_stack.empty());
}

class EditorEsc : public testing::TestWithParam<std::string> {};

// Esc ends the editor with the text as it is, whatever its last byte and wherever the
// cursor stands; the scan and the save question follow.
TEST_P(EditorEsc, EndsWithTheTextUnchanged) {
  pixeltext_session session;
  open_editor(session);
  session.harness.type(GetParam() + "\x1b");
  ASSERT_TRUE(session.idle());
  EXPECT_EQ(session.program.typed_text, GetParam());
  EXPECT_EQ(session.harness.row_text(3).substr(0, 41), "Save Binary Pixel Data to New File? (Y/N)") << session.dump();
}

INSTANTIATE_TEST_SUITE_P(Texts, EditorEsc, testing::Values("abc", "ab\t", "ab\r", filler(window_cells)));

TEST(Editor, KeysTypedRightAfterTheChoiceAreItsFirstKeys) {
  pixeltext_session session;
  ASSERT_TRUE(session.idle());
  session.harness.type("tHi");
  ASSERT_TRUE(session.idle());
  EXPECT_EQ(session.program.typed_text, "Hi");
  expect_window_rows(session, {"Hi"});
}

// What typed_text must look like on the window: laid out from row 1, column 1, 80 cells to
// a row. `overflows` tells that it would need a row below 23.
struct text_layout {
  std::vector<std::string> rows = std::vector<std::string>(window_rows, std::string(80, ' '));
  int cursor_row = 1;     // where the next character goes, as the runtime reports it
  int cursor_column = 1;
  bool overflows = false;
};

text_layout lay_out(std::string_view text) {
  text_layout layout;
  int row = 1;
  int column = 1;
  bool pending = false;
  const auto new_line = [&] {
    ++row;
    column = 1;
    pending = false;
    if (row > window_rows) layout.overflows = true;
  };
  const auto draw = [&](char character) {
    if (row <= window_rows) layout.rows[row - 1][column - 1] = character;
    if (column == 80) {
      pending = true;
    } else {
      ++column;
    }
  };
  for (const char byte : text) {
    if (pending) new_line();
    if (byte == '\r') {
      new_line();
    } else if (byte == '\t') {
      for (int last = (column + 7) / 8 * 8; column <= last && !pending;) draw(' ');
    } else {
      draw(byte);
    }
  }
  layout.cursor_row = pending ? row + 1 : row;
  layout.cursor_column = pending ? 1 : column;
  return layout;
}

class EditorRandomKeys : public testing::TestWithParam<unsigned> {};

// Over long random scripts the window never scrolls: after every key it shows exactly
// typed_text laid out from row 1, the last cell stays empty and the text fits 1,839 cells.
TEST_P(EditorRandomKeys, NeverScrollAndKeepTheLastCellEmpty) {
  std::mt19937 random(GetParam());
  const std::vector<key_step> rare_keys = {"\r", "\t", "\b", "\b", "\x7f", "\x01", "\x0a", "\xe9",
                                           rt::special_key::left, rt::special_key::f5};
  pixeltext_session session;
  open_editor(session);
  int steps_on_the_last_cell = 0;
  for (int step = 0; step < 2500; ++step) {
    const bool printable = random() % 100 < 70;
    const key_step key = printable ? key_step(std::string(1, char(32 + random() % 95)))
                                   : rare_keys[random() % rare_keys.size()];
    session.press({key});
    ASSERT_TRUE(session.idle()) << session.dump();

    const rt::program_string& text = session.program.typed_text;
    ASSERT_LE(text.size(), window_cells) << "step " << step;
    const text_layout layout = lay_out(text);
    ASSERT_FALSE(layout.overflows) << "step " << step;
    std::vector<std::string> rows = layout.rows;
    rows.push_back(editor_hint);
    ASSERT_TRUE(test_support::screen_shows(session.screen(), rows)) << "step " << step << "\n" << session.dump();
    ASSERT_EQ(rt::cursor_row(), layout.cursor_row) << "step " << step << "\n" << session.dump();
    ASSERT_EQ(rt::cursor_column(), layout.cursor_column) << "step " << step << "\n" << session.dump();
    ASSERT_EQ(session.harness.row_text(23)[79], ' ');
    if (layout.cursor_row == 23 && layout.cursor_column == 80) ++steps_on_the_last_cell;
  }
  // The script must have met the rules of the last cell to show anything about them.
  EXPECT_GT(steps_on_the_last_cell, 20);
}

INSTANTIATE_TEST_SUITE_P(Seeds, EditorRandomKeys, testing::Values(1u, 2u, 3u));

}  // namespace
}  // namespace pixeltext_test
