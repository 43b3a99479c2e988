// The pixels-to-text mode: a Binary Pixel Data file drawn as yellow pixels on the picture
// screen, 640 characters to a pixel row, at most 307,200 characters.

#include "pixeltext/pixeltext_program.hpp"

#include "pixeltext/screen_texts.hpp"
#include "pixeltext/statements.hpp"
#include "runtime/core/statements/bit_text.hpp"
#include "runtime/core/statements/char_codes.hpp"
#include "runtime/core/statements/files.hpp"

namespace pixeltext {

section pixeltext_program::ask_existing_file() {
  clear_prompt_band(9, 24);
  rt::locate_cursor(24, 29);
  rt::end_statement();
  rt::set_color(colour::bright_white);
  rt::end_statement();
  print_item(texts::go_back_hint);
  rt::locate_cursor(9, 1);
  rt::end_statement();
  rt::set_color(colour::green);
  rt::end_statement();
  print_item(texts::existing_file_prompt);
  rt::set_color(colour::yellow);
  rt::end_statement();

  rt::read_file_name(file_name, rt::input_form::whole_line);
  if (rt::strings_equal(file_name, "")) return section::restart;
  if (!rt::file_exists(file_name)) return section::ask_existing_file;
  rt::set_text_window(12, 24);
  rt::end_statement();
  rt::clear_screen();
  rt::end_statement();
  return section::read_bits_file;
}

section pixeltext_program::read_bits_file() {
  rt::open_file_to_read(file_name, file_number);
  rt::read_whole_file(file_number, bit_string);

  // The file is accepted whole or not at all; the first other byte ends the test, and
  // `char_index`, the loop's own index, ends where the loop over every character stops.
  const rt::bit_text_check check = rt::check_bit_text(bit_string);
  char_index = static_cast<std::int32_t>(check.loop_end());
  rt::end_statement();
  return check.accepted() ? section::draw_bits : section::ask_existing_file;
}

section pixeltext_program::draw_bits() {
  rt::set_screen_mode(rt::picture_screen);
  rt::end_statement();
  rt::locate_cursor(29, 29);
  rt::end_statement();
  rt::set_color(colour::bright_white);
  rt::end_statement();
  print_item(texts::restart_hint);

  bit_pos = 1;
  rt::end_statement();
  const auto length = static_cast<std::int64_t>(bit_string.size());
  for (pixel_y = 0; pixel_y < rt::picture_height; ++pixel_y) {
    for (pixel_x = 0; pixel_x < rt::picture_width; ++pixel_x) {
      if (bit_pos > length) return section::wait_restart;
      rt::assign_string(bit_char, rt::mid_part(bit_string, bit_pos, 1));
      rt::end_statement();
      // A "0" leaves the pixel as it is, black or a pixel of the hint.
      if (rt::strings_equal(bit_char, "1")) rt::set_pixel(pixel_x, pixel_y, colour::yellow);
      rt::end_statement();
      ++bit_pos;
      rt::end_statement();
    }
  }
  return section::wait_restart;
}

section pixeltext_program::wait_restart() {
  for (;;) {
    poll_key(answer_key);
    if (rt::strings_equal(answer_key, rt::char_to_string(key_code::enter))) return section::restart;
  }
}

}  // namespace pixeltext
