#pragma once
// A window's picture taken with xwd and read back cell by cell with the glyph set and the
// palette.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "x_session.hpp"

namespace window_tests {

struct screen_image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB, row-major from the top
  std::uint32_t at(int x, int y) const { return rgb[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// An xwd file of 8 bits per colour in 3 or 4 bytes a pixel; nothing for another kind.
std::optional<screen_image> read_xwd(const std::filesystem::path& file);
// The window with xwd, which reads only the part of it that lies on the screen; nothing
// when that fails.
std::optional<screen_image> screenshot(x_session& session, Window window,
                                       const std::filesystem::path& scratch_file);

// The palette index of a colour, -1 for a colour outside the palette.
int palette_index(std::uint32_t rgb);

struct decoded_cell {
  int character = -1;   // the code whose glyph the cell shows, -1 when none matches
  int foreground = -1;  // palette index, -1 when the cell has one colour only
  int background = -1;  // palette index of the colour most of the cell shows
};
// Reads a cell (1-based row and column) of 8 x 16 pixels. An empty cell reads as a blank.
decoded_cell decode_cell(const screen_image& image, int row, int column);
// The characters of `count` cells from a cell, '?' for a cell that shows no glyph.
std::string cells_text(const screen_image& image, int row, int column, int count);

// A text expected at a cell (1-based) and the cells after it, in its colours; the
// foreground of a blank is not looked at.
struct expected_cells {
  int row;
  int column;
  std::string text;
  int foreground;
  int background;
};
// Where the screen differs from the cells, one line per differing cell; empty when it shows
// them all.
std::string differences(const screen_image& image, const std::vector<expected_cells>& cells);
// Takes screenshots until the window shows `cells`; the differences of the last one, or
// "no screenshot", when the time is up.
std::string differences_after_waiting(x_session& session, Window window,
                                      const std::filesystem::path& scratch_file,
                                      const std::vector<expected_cells>& cells,
                                      std::chrono::milliseconds timeout = 10s);

}  // namespace window_tests
