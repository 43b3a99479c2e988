#include "nibble_table.hpp"

#include "runtime/core/statements/errors.hpp"
#include "runtime/core/statements/statement_check.hpp"

namespace bitfile {

namespace {

using row_text = std::string_view nibble_row::*;

// The lookup of both directions. Its steps are statements of the program, so the
// per-statement check runs between them and Pause or the end of the run acts inside it.
rt::program_string look_up(std::string_view key, row_text key_of_row, row_text result_of_row) {
  rt::program_string result = rt::new_string();
  if (rt::error_pending()) return result;
  rt::end_statement();
  for (const nibble_row& row : nibble_table) {
    if (rt::strings_equal(key, row.*key_of_row)) {
      rt::end_statement();
      rt::assign_string(result, rt::temp_string_from_text(row.*result_of_row));
      rt::end_statement();
      break;
    }
  }
  return result;
}

}  // namespace

rt::program_string bits_to_hex_digit(std::string_view bit_characters) {
  return look_up(bit_characters, &nibble_row::bit_characters, &nibble_row::hex_digit);
}

rt::program_string hex_digit_to_bits(std::string_view hex_digit) {
  return look_up(hex_digit, &nibble_row::hex_digit, &nibble_row::bit_characters);
}

}  // namespace bitfile
