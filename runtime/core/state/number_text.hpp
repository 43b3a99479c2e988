#pragma once
// Numbers as text, in the forms the programs print and read.

#include <cstdint>
#include <string_view>

#include "program_string.hpp"

namespace rt {

// Decimal text with a blank before a number that is not negative, a minus sign otherwise:
// " 65", "-3", " 0".
program_string int32_to_text(std::int32_t value);
program_string int64_to_text(std::int64_t value);
// Upper-case hexadecimal digits without leading zeros, "0" for zero. A negative value is
// shown as its 32-bit two's complement when it fits in 32 bits, else as 64 bits.
program_string number_to_hex(std::int64_t value);
// A number from text: leading blanks and tabs skipped, then "&H"/"&h" and hexadecimal
// digits, or a decimal number (sign, digits, point, exponent). Reading stops at the first
// character that does not fit; no digit at all gives 0 ("&h" alone gives 0).
double text_to_number(std::string_view text);

}  // namespace rt
