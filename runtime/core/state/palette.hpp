#pragma once
// The 16-colour palette, the names the programs give its colours, and a text with the
// colour it is written in.

#include <array>
#include <cstdint>
#include <string_view>

namespace rt {

// The standard 16-colour VGA palette as 0xRRGGBB, by colour number.
inline constexpr std::array<std::uint32_t, 16> palette_rgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The colour numbers the programs write in.
namespace colour {
enum : int { black = 0, green = 2, light_grey = 7, light_blue = 9, yellow = 14, bright_white = 15 };
}  // namespace colour

// One piece of a line that changes colour along it.
struct coloured_text {
  std::string_view text;
  int colour;
};

}  // namespace rt
