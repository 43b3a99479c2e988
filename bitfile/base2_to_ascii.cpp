// Mode B: every started group of eight bit characters of file_data becomes one byte, by
// way of the nibble table and a hexadecimal number.

#include <array>
#include <bit>
#include <cmath>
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

constexpr int group_length = 8;
constexpr int half_length = 4;
constexpr std::int64_t block_groups = 512;  // 4096 bit characters

// The byte of a whole group, as its two digits give it: each half's digit is the value of
// its four bits, so the group reads as an 8-bit number, the first character highest.
// file_data holds only "0" and "1" here, since read_existing_file (file_prompts.cpp) sends
// every other mode-B file back to its prompt; the two differ in their lowest bit alone. The
// eight characters load as one word, the first in its lowest byte, and the multiplication
// gathers their lowest bits into the top byte in reading order.
static_assert(std::endian::native == std::endian::little, "a group's first character must load into the lowest byte");
std::uint8_t byte_of_whole_group(const char* group) {
  std::uint64_t characters;
  std::memcpy(&characters, group, group_length);
  constexpr std::uint64_t lowest_bits = 0x0101010101010101;
  constexpr std::uint64_t gather_first_highest = 0x8040201008040201;
  return static_cast<std::uint8_t>(((characters & lowest_bits) * gather_first_highest) >> 56);
}

}  // namespace

// The groups before the last are whole and converted in blocks; the last group, whole or
// short, goes through the steps themselves, so that the pass ends with the variables and
// the page exactly as the per-group loop leaves them. That loop is reference_base2_to_ascii
// (tests/bitfile/reference_passes.hpp), which block_pass_test.cpp holds this pass to.
section bitfile_program::base2_to_ascii() {
  rt::assign_string(output_data, rt::new_string());
  rt::end_statement();
  const std::int64_t length = std::ssize(file_data);
  // One byte per started group: the output's length is known before the first group.
  const std::int64_t groups = (length + group_length - 1) / group_length;
  rt::reserve_string(output_data, groups);
  const auto first_of_group = [](std::int64_t group) { return group_length * (group - 1) + 1; };
  const auto show = [&](std::int64_t group) {
    position = static_cast<std::int32_t>(first_of_group(group));
    rt::assign_string(bit_group, rt::mid_part(file_data, position, group_length));
    rt::assign_string(converted_piece, rt::char_to_string(static_cast<unsigned char>(output_data[group - 1])));
    base2_byte_display();
  };
  if (groups > 1) {
    // Made in a buffer and appended in one piece, as in mode A.
    std::array<char, block_groups> block;
    const auto convert = [&](std::int64_t first, std::int64_t end) {
      char* out = block.data();
      for (std::int64_t group = first; group < end; ++group) {
        *out++ = static_cast<char>(byte_of_whole_group(file_data.data() + first_of_group(group) - 1));
      }
      output_data.append(block.data(), std::size_t(out - block.data()));
    };
    convert_in_blocks(groups - 1, block_groups, display_shown_at, convert, show);
  }
  mark_page_being_written(display_shown_at);
  // The one place where a display is not simply written over in place: a short last group
  // writes its bits over the start of the group before it, whose rest stays in view. The
  // blocks may have last shown an earlier group, so the group before it is shown first.
  if (groups > 1 && length % group_length != 0) show(groups - 1);
  if (groups > 0) {
    position = static_cast<std::int32_t>(first_of_group(groups));
    rt::end_statement();
    base2_group_step();
    base2_byte_display();
  }
  return write_output();
}

// One group's steps at `position`.
void bitfile_program::base2_group_step() {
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
  print_item("", rt::line_end::newline);
  print_label(texts::binary_value_label);
  print_item(bit_group, rt::line_end::newline);
  print_item("", rt::line_end::newline);
  print_label(texts::decimal_value_label);
  print_item(rt::concat_strings(rt::int32_to_text(rt::first_char_code(converted_piece)), " "));
  print_item(rt::space_string(2));
}

}  // namespace bitfile
