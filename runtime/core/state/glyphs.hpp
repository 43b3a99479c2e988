#pragma once
// The glyph set (code page 437, 8 x 16).

#include <array>
#include <cstdint>

namespace rt {

inline constexpr int glyph_width = 8;
inline constexpr int glyph_height = 16;

// 256 glyphs of 16 rows; in each row byte the most significant bit is the leftmost pixel.
// Generated at build time from the console font; see runtime/glyphgen/.
extern const std::array<std::uint8_t, 256 * glyph_height> glyph_rows;

inline bool glyph_pixel_set(std::uint8_t character, int x, int y) {
  return (glyph_rows[character * glyph_height + y] >> (7 - x)) & 1;
}

}  // namespace rt
