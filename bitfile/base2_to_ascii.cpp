// Mode B: every started group of eight bit characters of file_data becomes one byte, by
// way of the nibble table and a hexadecimal number.

#include <cmath>
#include <cstdint>

#include "bitfile_program.hpp"
#include "nibble_table.hpp"
#include "runtime/files.hpp"
#include "runtime/memory_room.hpp"
#include "runtime/number_text.hpp"
#include "runtime/run.hpp"
#include "runtime/screen.hpp"
#include "screen_items.hpp"

namespace bitfile {

namespace {
constexpr int group_length = 8;
constexpr int half_length = 4;
}  // namespace

section bitfile_program::base2_to_ascii() {
  rt::assign_string(output_data, rt::new_string());
  rt::end_statement();
  rt::require_memory((std::ssize(file_data) + group_length - 1) / group_length);
  // One byte per started group: the output's length is known before the first group.
  output_data.reserve((file_data.size() + group_length - 1) / group_length);
  const std::int64_t length = std::ssize(file_data);
  for (std::int64_t at = 1; at <= length; at += group_length) {
    position = static_cast<std::int32_t>(at);
    rt::end_statement();
    rt::assign_string(bit_group, rt::mid_part(file_data, position, group_length));
    rt::end_statement();
    rt::assign_string(group_high_bits, rt::left_part(bit_group, half_length));
    rt::end_statement();
    rt::assign_string(group_low_bits, rt::right_part(bit_group, half_length));
    rt::end_statement();
    rt::assign_string(group_high_digit, bits_to_hex_digit(group_high_bits));
    rt::end_statement();
    rt::assign_string(group_low_digit, bits_to_hex_digit(group_low_bits));
    rt::end_statement();
    rt::assign_string(hex_literal, rt::concat_strings(rt::concat_strings("&h", group_high_digit), group_low_digit));
    rt::end_statement();
    rt::assign_string(converted_piece, rt::char_to_string(std::llround(rt::text_to_number(hex_literal))));
    rt::end_statement();
    rt::assign_string(output_data, rt::concat_strings(std::move(output_data), converted_piece));
    rt::end_statement();
    base2_byte_display();
  }
  return write_output();
}

void bitfile_program::base2_byte_display() {
  rt::locate_cursor(12, 1);
  rt::end_statement();
  print_label(texts::byte_number_label);
  // The number of groups before this one: the first group shows none.
  if (position == 1) {
    print_item("", rt::line_end::newline);
  } else {
    print_item(rt::concat_strings(rt::int64_to_text(position / group_length), " "), rt::line_end::newline);
  }
  rt::end_statement();
  print_item("", rt::line_end::newline);
  rt::end_statement();
  print_label(texts::binary_value_label);
  print_item(bit_group, rt::line_end::newline);
  rt::end_statement();
  print_item("", rt::line_end::newline);
  rt::end_statement();
  print_label(texts::decimal_value_label);
  print_item(rt::concat_strings(rt::int32_to_text(rt::first_char_code(converted_piece)), " "));
  rt::end_statement();
  print_item(rt::space_string(2));
  rt::end_statement();
}

}  // namespace bitfile
