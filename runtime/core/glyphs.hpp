#pragma once
// The glyph set (code page 437, 8 x 16) and the 16-colour palette.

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

// The standard 16-colour VGA palette as 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> palette_rgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace rt
