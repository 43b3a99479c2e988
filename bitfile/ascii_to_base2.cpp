// Mode A: every byte of file_data becomes its eight bit characters, most significant
// first, by way of its two hexadecimal digits and the nibble table.

#include <array>
#include <cstdint>
#include <cstring>

#include "bitfile_program.hpp"
#include "block_pass.hpp"
#include "nibble_table.hpp"
#include "runtime/core/state/number_text.hpp"
#include "runtime/core/statements/char_codes.hpp"
#include "runtime/core/statements/files.hpp"
#include "runtime/core/statements/screen.hpp"
#include "runtime/core/statements/statement_check.hpp"
#include "runtime/core/statements/string_room.hpp"
#include "screen_items.hpp"

namespace bitfile {

namespace {

constexpr int bits_per_byte = 8;
constexpr std::int64_t block_bytes = 4096;

using bits_of_every_byte = std::array<std::array<char, bits_per_byte>, 256>;

}  // namespace

// All bytes but the last are converted in blocks through a table that one byte's steps
// make for every byte value; the last byte goes through the steps themselves, so that the
// pass ends with the variables and the page exactly as the per-byte loop leaves them. That
// loop is reference_ascii_to_base2 (tests/bitfile/reference_passes.hpp), which
// block_pass_test.cpp holds this pass to.
section bitfile_program::ascii_to_base2() {
  rt::assign_string(output_data, rt::new_string());
  rt::end_statement();
  const std::int64_t length = std::ssize(file_data);
  // The output's length is known before the first byte: holding it in one buffer from the
  // start keeps the pass linear and the memory at the output's own size.
  rt::reserve_string(output_data, bits_per_byte * length);
  if (length > 1) {
    bits_of_every_byte bits_of{};
    for (int code = 0; code < 256; ++code) {
      rt::assign_string(current_char, rt::char_to_string(code));
      convert_current_char();
      std::memcpy(bits_of[code].data(), converted_piece.data(), bits_per_byte);
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(file_data.data());
    // A block is made in a buffer that stays in the cache and appended in one piece: a
    // resize of output_data would first fill its fresh memory with zeros, a second write
    // of the whole output.
    std::array<char, bits_per_byte * block_bytes> block;
    const auto convert = [&](std::int64_t first, std::int64_t end) {
      char* out = block.data();
      for (std::int64_t at = first; at < end; ++at, out += bits_per_byte) {
        std::memcpy(out, bits_of[bytes[at - 1]].data(), bits_per_byte);
      }
      output_data.append(block.data(), std::size_t(out - block.data()));
    };
    const auto show = [this](std::int64_t at) {
      position = static_cast<std::int32_t>(at);
      rt::assign_string(current_char, rt::mid_part(file_data, position, 1));
      ascii_byte_display();
    };
    convert_in_blocks(length - 1, block_bytes, display_shown_at, convert, show);
  }
  mark_page_being_written(display_shown_at);
  if (length > 0) {
    position = static_cast<std::int32_t>(length);
    rt::end_statement();
    ascii_byte_step();
    ascii_byte_display();
  }
  return write_output();
}

// One byte's steps at `position`.
void bitfile_program::ascii_byte_step() {
  rt::assign_string(current_char, rt::mid_part(file_data, position, 1));
  rt::end_statement();
  convert_current_char();
  rt::assign_string(output_data, rt::concat_strings(std::move(output_data), converted_piece));
  rt::end_statement();
}

void bitfile_program::convert_current_char() {
  // The byte's hexadecimal text, worked out once for the two digits.
  const rt::program_string hex = rt::number_to_hex(rt::first_char_code(current_char));
  rt::end_statement();
  if (hex.size() == 1) {
    rt::assign_string(char_high_digit, rt::temp_string_from_text("0"));
  } else {
    rt::assign_string(char_high_digit, rt::left_part(hex, 1));
  }
  rt::end_statement();
  rt::assign_string(char_low_digit, rt::right_part(hex, 1));
  rt::end_statement();
  rt::assign_string(char_high_bits, hex_digit_to_bits(char_high_digit));
  rt::end_statement();
  rt::assign_string(char_low_bits, hex_digit_to_bits(char_low_digit));
  rt::end_statement();
  rt::assign_string(converted_piece, rt::concat_strings(char_high_bits, char_low_bits));
  rt::end_statement();
}

// The end of both passes: the whole output in one write, every file closed, the whole
// screen as the band again, then the restart.
section bitfile_program::write_output() {
  rt::put_block_to_file(new_file_number, output_data);
  rt::end_statement();
  rt::close_file();
  rt::end_statement();
  rt::set_text_window();
  rt::end_statement();
  return section::restart;
}

void bitfile_program::ascii_byte_display() {
  rt::locate_cursor(12, 1);
  rt::end_statement();
  print_label(texts::byte_number_label);
  print_item(rt::concat_strings(rt::int32_to_text(position), " "), rt::line_end::newline);
  print_item("", rt::line_end::newline);
  print_label(texts::decimal_value_label);
  print_item(rt::concat_strings(rt::int32_to_text(rt::first_char_code(current_char)), " "));
  print_item(rt::space_string(2), rt::line_end::newline);
  print_item("", rt::line_end::newline);
  print_label(texts::hex_value_label);
  const rt::program_string hex = rt::number_to_hex(rt::first_char_code(current_char));
  rt::end_statement();
  if (hex.size() == 1) {
    print_item("0");
  }
  print_item(hex);
}

}  // namespace bitfile
