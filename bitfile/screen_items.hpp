#pragma once
// What bitfile writes on the screen: its fixed texts, its colours and the print item that
// writes every one of them.

#include <array>
#include <source_location>
#include <string_view>

#include "runtime/core/statement_check.hpp"
#include "runtime/core/screen.hpp"

namespace bitfile {

namespace colour {
inline constexpr int black = 0;
inline constexpr int green = 2;
inline constexpr int light_blue = 9;
inline constexpr int yellow = 14;
inline constexpr int bright_white = 15;
}  // namespace colour

struct coloured_text {
  std::string_view text;
  int colour;
};

namespace texts {
inline constexpr std::string_view title = "ASCII TO BASE-2 FILE & BASE-2 TO ASCII FILE";
inline constexpr std::string_view quit_hint = "Hit <Enter> to Quit";
// Row 3, from column 1; the cursor ends in column 51, where the choice is echoed.
inline constexpr std::array<coloured_text, 4> menu_line = {{
    {"<A>", colour::yellow},
    {"SCII to Base-2 File OR ", colour::green},
    {"<B>", colour::yellow},
    {"ase-2 to ASCII File: ", colour::green},
}};
inline constexpr std::string_view existing_file_prompt = "EXISTING FileName [d][\\path\\]FileName: ";
inline constexpr std::string_view new_file_prompt = "NEW FileName [d][\\path\\]FileName: ";

// The labels of the byte display; each ends with its colon in column 14.
inline constexpr std::string_view byte_number_label = "  Byte Number:";
inline constexpr std::string_view decimal_value_label = "Decimal Value:";
inline constexpr std::string_view hex_value_label = "    Hex Value: ";
inline constexpr std::string_view binary_value_label = " Binary Value: ";
}  // namespace texts

// One print item: a new line first when the text would run past the right edge, then the
// text at the cursor.
inline void print_item(std::string_view text, rt::line_end end = rt::line_end::none) {
  rt::wrap_before_print(text);
  rt::print_string(text, end);
}

// A label of the byte display in bright white, leaving yellow set for its value.
inline void print_label(std::string_view label,
                        std::source_location line = std::source_location::current()) {
  rt::set_color(colour::bright_white);
  rt::end_statement(line);
  print_item(label);
  rt::end_statement(line);
  rt::set_color(colour::yellow);
  rt::end_statement(line);
}

}  // namespace bitfile
