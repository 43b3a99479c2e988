#pragma once
// What bitfile writes on the screen: its fixed texts, the colours it writes them in, and
// the labels of the byte display.

#include <array>
#include <source_location>
#include <string_view>

#include "runtime/core/state/palette.hpp"
#include "runtime/core/statements/program_statements.hpp"

namespace bitfile {

using rt::coloured_text;
using rt::print_item;
namespace colour = rt::colour;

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

// A label of the byte display in bright white, leaving yellow set for its value.
inline void print_label(std::string_view label,
                        std::source_location line = std::source_location::current()) {
  rt::set_color(colour::bright_white);
  rt::end_statement(line);
  print_item(label, rt::line_end::none, line);
  rt::set_color(colour::yellow);
  rt::end_statement(line);
}

}  // namespace bitfile
