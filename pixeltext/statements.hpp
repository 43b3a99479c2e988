#pragma once
// Statements that several sections of pixeltext share. Each ends as every statement does,
// with the per-statement check, numbered by the line of the section that uses it.

#include <source_location>
#include <string_view>

#include "pixeltext/screen_texts.hpp"
#include "runtime/core/key_reads.hpp"
#include "runtime/core/line_input.hpp"
#include "runtime/core/program_string.hpp"
#include "runtime/core/statement_check.hpp"
#include "runtime/core/screen.hpp"
#include "runtime/core/timing.hpp"

namespace pixeltext {

using source_line = std::source_location;

// One print item: a new line first when the text would run past the right edge, then the
// text at the cursor, without a line end.
inline void print_item(std::string_view text, source_line line = source_line::current()) {
  rt::wrap_before_print(text);
  rt::print_string(text);
  rt::end_statement(line);
}

// One poll of a menu or question: at most 25 a second, the key text (empty when none
// waits) upper-cased into `key`.
inline void poll_key(rt::program_string& key, source_line line = source_line::current()) {
  rt::limit_rate(25);
  rt::end_statement(line);
  rt::assign_string(key, rt::upper_case(rt::read_key_nowait()));
  rt::end_statement(line);
}

// Reads a whole line as typed into `target`. The line input returns at once when the run
// is ending, and the program thread then stops here.
inline void read_line(rt::program_string& target, source_line line = source_line::current()) {
  rt::input_fields(target, rt::input_form::whole_line);
  if (rt::run_is_ending()) rt::halt_program_thread();
  rt::end_statement(line);
}

// The start of every prompt: its band of rows, the foreground colour 14 and the band
// cleared.
inline void clear_prompt_band(int top, int bottom, source_line line = source_line::current()) {
  rt::set_text_window(top, bottom);
  rt::end_statement(line);
  rt::set_color(colour::yellow);
  rt::end_statement(line);
  rt::clear_screen();
  rt::end_statement(line);
}

// Removes the blanks at both ends of a typed name, the trailing ones first.
inline void trim_blanks(rt::program_string& name, source_line line = source_line::current()) {
  rt::assign_string(name, rt::trim_left_spaces(rt::trim_right_spaces(name)));
  rt::end_statement(line);
}

}  // namespace pixeltext
