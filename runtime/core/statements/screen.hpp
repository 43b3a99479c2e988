#pragma once
// The screen's statements: the page model's operations on the active run, with the
// statement rules: every one that can fail does nothing while an error is pending, and
// values out of range are error 5.
//
// Rows and columns are 1-based text positions; bands are inclusive. Pixels are 0-based.

#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/core/state/page.hpp"

namespace rt {

// Selects the text or the picture screen with a fresh page (cleared, cursor at 1,1,
// whole-screen window, colours 7 or 15 on 0; on the text screen the cursor is hidden).
// Selecting the screen already in force changes nothing; another number is error 5.
void set_screen_mode(int mode);
// The restart's reset: on the picture screen, the fresh text screen; on the text screen,
// only the colours 7 on 0.
void reset_screen();
// Limits printing, scrolling and clearing to rows top .. bottom (error 5 unless
// 1 <= top <= bottom <= rows); without rows the whole screen. The cursor goes to the
// band's first row, column 1.
void set_text_window();
void set_text_window(int top, int bottom);
// Clears the band (and on the text screen the last row too) in the background colour;
// the cursor goes to the band's first row, column 1.
void clear_screen();
// Moves the cursor (the row must lie in the band or be the screen's last row, the column
// in 1 .. 80, else error 5) and optionally shows or hides it.
void locate_cursor(int row, int column, std::optional<bool> visible = {});
// Where the next character goes; during a pending line break the next row (or the band's
// bottom row when the break is pending there) and column 1.
int cursor_row();
int cursor_column();
// Foreground (0 .. 31 on the text screen, 0 .. 15 on the picture screen) and optionally
// background (0 .. 15); out of range is error 5.
void set_color(int foreground);
void set_color(int foreground, int background);
// Writes text at the cursor in the current colours; see the layout rules in page.cpp.
void print_string(std::string_view text, line_end end = line_end::none);
// Starts a new line first when the cursor is not in column 1 and the text would run past
// column 80.
void wrap_before_print(std::string_view text);
// Pixels of the picture screen; coordinates are rounded to the nearest integer, points
// outside the screen are not drawn, and on the text screen each call is error 5.
void set_pixel(double x, double y, std::optional<int> color = {});
void reset_pixel(double x, double y);
// The colour number of a pixel, -1 outside the screen.
std::int16_t read_pixel(double x, double y);

}  // namespace rt
