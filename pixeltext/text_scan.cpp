// The text-to-pixels scan: typed_text drawn on the picture screen, every pixel read back
// into bit_string ("1" lit, "0" unlit) while it is turned into its negative, then cut to
// the pixel rows that hold the text and padded with "0" to whole bytes.

#include "pixeltext/pixeltext_program.hpp"

#include <cstdint>
#include <utility>

#include "pixeltext/screen_texts.hpp"
#include "pixeltext/statements.hpp"
#include "runtime/core/statements/char_codes.hpp"

namespace pixeltext {

namespace {
constexpr int zero_code = 48;
constexpr int bits_per_byte = 8;
}  // namespace

// Relies on bit_string being empty and last_lit_index and trim_start 0 on entry, as every
// pass starts after a start or a restart.
section pixeltext_program::render_text_to_bits() {
  rt::set_screen_mode(rt::picture_screen);
  rt::end_statement();
  rt::set_color(colour::light_grey, colour::black);
  rt::end_statement();
  print_item(typed_text);

  // One read, one plot and one append per pixel; the append grows bit_string in place.
  for (pixel_y = 0; pixel_y < rt::picture_height; ++pixel_y) {
    for (pixel_x = 0; pixel_x < rt::picture_width; ++pixel_x) {
      pixel_color = rt::read_pixel(pixel_x, pixel_y);
      rt::end_statement();
      if (pixel_color != 0) {
        rt::assign_string(bit_char, "1");
        rt::end_statement();
        rt::reset_pixel(pixel_x, pixel_y);
        rt::end_statement();
        last_lit_index = pixel_y * rt::picture_width + pixel_x;
        rt::end_statement();
      } else {
        rt::assign_string(bit_char, "0");
        rt::end_statement();
        rt::set_pixel(pixel_x, pixel_y);
        rt::end_statement();
      }
      rt::assign_string(bit_string, rt::concat_strings(std::move(bit_string), bit_char));
      rt::end_statement();
    }
  }

  // Pixel 0 is never lit (no glyph sets its top-left pixel), so 0 means nothing was lit.
  if (last_lit_index == 0) {
    rt::assign_string(bit_string, "");
  } else {
    rt::assign_string(bit_string, rt::mid_part(bit_string, 1, last_lit_index + 1));
  }
  rt::end_statement();

  // The walk stops at the first lit pixel; trim_start ends at the last whole blank row.
  const auto length = static_cast<std::int64_t>(bit_string.size());
  for (char_index = 1; char_index <= length; ++char_index) {
    if (!rt::strings_equal(rt::mid_part(bit_string, char_index, 1), "0")) break;
    if (char_index % rt::picture_width == 0) trim_start = char_index;
    rt::end_statement();
  }
  rt::assign_string(bit_string, rt::mid_part(bit_string, trim_start + 1));
  rt::end_statement();

  bit_count = static_cast<std::int32_t>(bit_string.size());
  rt::end_statement();
  pad_remainder = static_cast<std::int16_t>(bit_count % bits_per_byte);
  rt::end_statement();
  if (pad_remainder > 0) {
    rt::assign_string(bit_string, rt::concat_strings(std::move(bit_string),
                                                     rt::repeat_char_string(bits_per_byte - pad_remainder, zero_code)));
  }
  rt::end_statement();
  return section::return_to_caller;
}

}  // namespace pixeltext
