// The glyph table generated from the console font: the glyphs whose pixels the scan's
// known results fix, and the properties the scan relies on.

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "runtime/core/state/glyphs.hpp"

namespace {

using rt::glyph_height;
using rt::glyph_pixel_set;
using rt::glyph_width;

using pixel = std::pair<int, int>;  // (x, y) inside the cell

// The first and last set pixel of a glyph in reading order (row by row, left to right).
std::pair<std::optional<pixel>, std::optional<pixel>> first_and_last_lit(std::uint8_t glyph) {
  std::optional<pixel> first, last;
  for (int y = 0; y < glyph_height; ++y) {
    for (int x = 0; x < glyph_width; ++x) {
      if (!glyph_pixel_set(glyph, x, y)) continue;
      if (!first) first = pixel{x, y};
      last = pixel{x, y};
    }
  }
  return {first, last};
}

bool row_lit(std::uint8_t glyph, int y) { return rt::glyph_rows[glyph * glyph_height + y] != 0; }

TEST(glyphs, capital_a_spans_from_3_2_to_6_11) {
  const auto [first, last] = first_and_last_lit('A');
  EXPECT_EQ(first, (pixel{3, 2}));
  EXPECT_EQ(last, (pixel{6, 11}));
}

TEST(glyphs, underscore_is_the_whole_of_pixel_row_13_only) {
  for (int y = 0; y < glyph_height; ++y) {
    EXPECT_EQ(rt::glyph_rows['_' * glyph_height + y], y == 13 ? 0xFF : 0x00) << "row " << y;
  }
}

TEST(glyphs, dollar_lights_row_0_and_ends_at_4_13) {
  EXPECT_TRUE(row_lit('$', 0));
  EXPECT_EQ(first_and_last_lit('$').second, (pixel{4, 13}));
}

TEST(glyphs, glyphs_0_and_32_are_empty) {
  for (const std::uint8_t glyph : {std::uint8_t{0}, std::uint8_t{32}}) {
    EXPECT_EQ(first_and_last_lit(glyph).first, std::nullopt) << "glyph " << int(glyph);
  }
}

// The scan takes pixel index 0 unlit as "nothing lit", and bounds the bit text by the
// bottom pixel row of row 23 being empty.
TEST(glyphs, printable_glyphs_leave_the_top_left_pixel_and_the_bottom_row_empty) {
  for (int glyph = 32; glyph <= 127; ++glyph) {
    const auto g = static_cast<std::uint8_t>(glyph);
    EXPECT_FALSE(glyph_pixel_set(g, 0, 0)) << "glyph " << glyph;
    EXPECT_FALSE(row_lit(g, glyph_height - 1)) << "glyph " << glyph;
  }
}

}  // namespace
