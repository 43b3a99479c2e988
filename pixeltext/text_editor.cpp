// The editor of the text-to-pixels mode: one key at a time into typed_text, shown in the
// text window of rows 1 to 23.
//
// The screen is the editor's model: the cursor stands where the next byte goes, and every
// rule that depends on where the text ends asks the runtime for the cursor's row and
// column. Its rules keep the text within 1,839 cells, so the window never scrolls and the
// last cell of row 23 stays empty.

#include "pixeltext/pixeltext_program.hpp"

#include <cstdint>
#include <utility>

#include "pixeltext/screen_texts.hpp"
#include "runtime/core/statements/char_codes.hpp"
#include "runtime/core/statements/key_reads.hpp"
#include "runtime/core/statements/screen.hpp"
#include "runtime/core/statements/statement_check.hpp"
#include "runtime/core/statements/timing.hpp"

namespace pixeltext {

namespace {
constexpr int last_row = 23;
constexpr int last_column = 80;
// On row 23 a Tab is taken only up to this column: its blanks then end by column 64 and
// never reach the last cell.
constexpr int last_tab_column_on_last_row = 64;
// A typed character is a byte after the control codes and before the codes above ASCII:
// 32 to 127.
constexpr int last_control_code = 31;
constexpr int first_code_above_ascii = 128;
}  // namespace

section pixeltext_program::text_entry() {
  const rt::program_string backspace_key = rt::char_to_string(key_code::backspace);
  const rt::program_string tab_key = rt::char_to_string(key_code::tab);
  const rt::program_string enter_key = rt::char_to_string(key_code::enter);
  for (;;) {
    rt::delay_seconds(0.04);
    rt::end_statement();
    rt::assign_string(edit_key, rt::read_chars(1));
    rt::end_statement();

    const int row = rt::cursor_row();
    const int column = rt::cursor_column();
    const bool text_empty = rt::strings_equal(typed_text, "");
    const bool is_esc = rt::strings_equal(edit_key, esc_char);
    const bool is_enter = rt::strings_equal(edit_key, enter_key);
    const bool is_tab = rt::strings_equal(edit_key, tab_key);
    const bool is_backspace = rt::strings_equal(edit_key, backspace_key);

    // The rules in their order; the first that holds applies.
    if (is_esc) {
      if (!text_empty) reprint_text();
      return section::return_to_caller;
    }
    if (is_enter && row == last_row) continue;
    if (row == last_row && column == last_column) {
      // The character in column 79 goes, and the key is lost.
      drop_last_byte();
      reprint_text();
      continue;
    }
    if (is_tab && row == last_row && column > last_tab_column_on_last_row) continue;
    if (is_backspace) {
      const rt::program_string last_byte = rt::right_part(typed_text, 1);
      if (rt::strings_equal(last_byte, tab_key) || rt::strings_equal(last_byte, enter_key)) {
        drop_last_byte();
        reprint_text();
      } else if (!text_empty) {
        step_back();
      }
      continue;
    }
    const bool printable = rt::string_greater(edit_key, rt::char_to_string(last_control_code)) &&
                           rt::string_less(edit_key, rt::char_to_string(first_code_above_ascii));
    if (is_tab || is_enter || printable) {
      rt::assign_string(typed_text, rt::concat_strings(std::move(typed_text), edit_key));
      rt::end_statement();
      rt::print_string(edit_key);
      rt::end_statement();
    }
  }
}

// Clears the window and prints the whole text again from row 1, column 1; a line break
// left pending by the last print is dropped by the clear.
void pixeltext_program::reprint_text() {
  rt::clear_screen();
  rt::end_statement();
  rt::print_string(typed_text);
  rt::end_statement();
}

// Blanks the last character and leaves the cursor on its cell. A cursor in column 1 means
// the character lies in column 80 of the row above.
void pixeltext_program::step_back() {
  const auto move_back_one_cell = [] {
    if (rt::cursor_column() == 1) {
      rt::locate_cursor(rt::cursor_row() - 1, last_column);
    } else {
      rt::locate_cursor(rt::cursor_row(), rt::cursor_column() - 1);
    }
    rt::end_statement();
  };
  move_back_one_cell();
  rt::print_string(" ");
  rt::end_statement();
  drop_last_byte();
  move_back_one_cell();
}

void pixeltext_program::drop_last_byte() {
  rt::assign_string(typed_text, rt::left_part(typed_text, std::int64_t(typed_text.size()) - 1));
  rt::end_statement();
}

}  // namespace pixeltext
