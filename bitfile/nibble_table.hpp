#pragma once
// The nibble table: each hexadecimal digit with its four bit characters, and the two
// lookups that every conversion goes through. Both look up whole texts: a text that is not
// one of the 16 keys of its direction gives the empty string, never an error.

#include <array>
#include <string_view>

#include "runtime/core/state/program_string.hpp"

namespace bitfile {

struct nibble_row {
  std::string_view hex_digit;       // "0" .. "9", "A" .. "F"
  std::string_view bit_characters;  // four of "0" and "1", most significant first
};

// Searched from row 0 to row 15; row n holds the digit and the bits of n.
inline constexpr std::array<nibble_row, 16> nibble_table = {{
    {"0", "0000"}, {"1", "0001"}, {"2", "0010"}, {"3", "0011"},
    {"4", "0100"}, {"5", "0101"}, {"6", "0110"}, {"7", "0111"},
    {"8", "1000"}, {"9", "1001"}, {"A", "1010"}, {"B", "1011"},
    {"C", "1100"}, {"D", "1101"}, {"E", "1110"}, {"F", "1111"},
}};

// The digit whose bit characters equal `bit_characters`, else "". With an error pending
// at the call nothing is compared and the result is "". The argument is only read.
rt::program_string bits_to_hex_digit(std::string_view bit_characters);
// The bit characters of the digit that equals `hex_digit` (upper case only), else "".
rt::program_string hex_digit_to_bits(std::string_view hex_digit);

}  // namespace bitfile
