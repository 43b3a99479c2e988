#pragma once
// Statements that both programs' sections use. Each ends as every statement does, with
// the per-statement check, numbered by the source line of the section that uses it.

#include <cstdint>
#include <source_location>
#include <span>
#include <string_view>

#include "char_codes.hpp"
#include "files.hpp"
#include "key_reads.hpp"
#include "line_input.hpp"
#include "runtime/core/state/palette.hpp"
#include "runtime/core/state/program_string.hpp"
#include "runtime/core/state/run.hpp"
#include "screen.hpp"
#include "statement_check.hpp"
#include "string_room.hpp"
#include "timing.hpp"

namespace rt {

using source_line = std::source_location;

// One print item: a new line first when the text would run past the right edge, then the
// text at the cursor.
inline void print_item(std::string_view text, line_end end = line_end::none,
                       source_line line = source_line::current()) {
  wrap_before_print(text);
  print_string(text, end);
  end_statement(line);
}

// A line that changes colour along it: each piece's colour set, then the piece printed.
inline void print_coloured_texts(std::span<const coloured_text> pieces, source_line line = source_line::current()) {
  for (const coloured_text& piece : pieces) {
    set_color(piece.colour);
    end_statement(line);
    print_item(piece.text, line_end::none, line);
  }
}

// One poll of a menu or question: at most 25 a second, the key text (empty when none
// waits) upper-cased into `key`.
inline void poll_key(program_string& key, source_line line = source_line::current()) {
  limit_rate(25);
  end_statement(line);
  assign_string(key, upper_case(read_key_nowait()));
  end_statement(line);
}

// A menu's wait: polls until `key` is one of `choices`; Enter ends the program.
inline void wait_for_menu_choice(program_string& key, std::string_view choices,
                                 source_line line = source_line::current()) {
  constexpr int enter_code = 13;
  for (;;) {
    poll_key(key, line);
    if (key.empty()) continue;
    if (strings_equal(key, char_to_string(enter_code))) end_program();
    if (find_substring(choices, key) != 0) return;
  }
}

// A file name typed in `form` into `name`, without blanks at either end. The line input
// returns at once when the run is ending, and the program thread then stops here.
inline void read_file_name(program_string& name, input_form form, source_line line = source_line::current()) {
  input_fields(name, form);
  if (run_is_ending()) halt_program_thread();
  end_statement(line);
  assign_string(name, trim_left_spaces(trim_right_spaces(name)));
  end_statement(line);
}

// Opens the existing file `name` under the next free file number, kept in `number`.
inline void open_file_to_read(std::string_view name, std::int16_t& number,
                              source_line line = source_line::current()) {
  number = next_free_file_number();
  end_statement(line);
  open_existing_file(name, number);
  end_statement(line);
}

// Reads the whole of the open file `number` into `target` and closes every file; the
// room for it is made first, and filled with blanks that the read then overwrites. The
// string holds the bytes that came: a file cut shorter meanwhile, or one of /sys that is
// shorter than its length, gives no blanks for bytes that it never held; one that grew
// gives the bytes of its length.
inline void read_whole_file(std::int16_t number, program_string& target, source_line line = source_line::current()) {
  constexpr char blank = ' ';
  const std::int64_t length = file_length(number);
  end_statement(line);
  reserve_string(target, length, line);
  end_statement(line);
  target.append(std::size_t(length), blank);
  end_statement(line);
  target.resize(get_string_from_file(number, target));
  end_statement(line);
  close_file();
  end_statement(line);
}

}  // namespace rt
