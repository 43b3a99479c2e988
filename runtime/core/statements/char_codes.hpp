#pragma once
// The string statements that can fail: bytes from their codes and back. Each does nothing
// while an error is pending and raises error 5 for a code outside 0 .. 255, so they stand
// in the statement layer, over the program strings that they make.

#include <cstdint>
#include <string_view>

#include "runtime/core/state/program_string.hpp"

namespace rt {

// One byte from its code; a code outside 0 .. 255 is error 5 and gives "".
program_string char_to_string(std::int64_t code);
// The code of the first byte; an empty text is error 5 and gives 0.
std::int16_t first_char_code(std::string_view text);
// n copies of a byte (error 5 for a code outside 0 .. 255) or of the blank; "" for n < 0.
program_string repeat_char_string(std::int64_t count, std::int64_t code);
program_string space_string(std::int64_t count);

}  // namespace rt
