#pragma once
// Statements that several sections of pixeltext share, beside those that both programs
// share. Each ends as every statement does, with the per-statement check, numbered by the
// line of the section that uses it.

#include <source_location>
#include <string_view>

#include "pixeltext/screen_texts.hpp"
#include "runtime/core/state/palette.hpp"
#include "runtime/core/state/program_string.hpp"
#include "runtime/core/statements/key_reads.hpp"
#include "runtime/core/statements/line_input.hpp"
#include "runtime/core/statements/program_statements.hpp"
#include "runtime/core/statements/screen.hpp"
#include "runtime/core/statements/statement_check.hpp"
#include "runtime/core/statements/timing.hpp"

namespace pixeltext {

using rt::poll_key;
using rt::print_item;
using rt::source_line;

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

}  // namespace pixeltext
