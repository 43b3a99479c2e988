#pragma once
// The screen: the text page (80 x 25 cells of a character and an attribute byte) and the
// picture page (640 x 480 palette indices, 80 x 30 cells of 8 x 16 pixels), the text
// window (a band of rows), the cursor, the colours, printing and pixels.
//
// Rows and columns are 1-based text positions; bands are inclusive. Pixels are 0-based.
// The program thread alone writes the pages; the frame producer reads them at the same
// time, so every byte a producer may read is a relaxed atomic (a frame may show a page
// half way through a change, which is harmless), and `changes` is bumped after each
// change so that a frame is only made when something changed.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace rt {

inline constexpr int text_columns = 80;
inline constexpr int text_screen_rows = 25;
inline constexpr int picture_screen_rows = 30;
inline constexpr int picture_width = 640;
inline constexpr int picture_height = 480;

// The two screens, by the numbers set_screen_mode takes.
enum screen_mode_number : int { text_screen = 0, picture_screen = 12 };

// Attribute byte: foreground in bits 0-3, background in bits 4-6, bit 7 blinks.
inline constexpr std::uint8_t blink_bit = 0x80;

struct screen_state {
  std::atomic<int> mode{text_screen};  // text_screen or picture_screen
  // Text page, row-major, index (row - 1) * 80 + (column - 1).
  std::array<std::atomic<std::uint8_t>, text_columns * text_screen_rows> characters;
  std::array<std::atomic<std::uint8_t>, text_columns * text_screen_rows> attributes;
  // Picture page, index y * 640 + x, palette indices 0 .. 15.
  std::unique_ptr<std::atomic<std::uint8_t>[]> pixels{
      new std::atomic<std::uint8_t>[picture_width * picture_height]()};

  int window_top = 1;      // text window: first row, inclusive
  int window_bottom = 25;  // text window: last row, inclusive
  std::atomic<int> cursor_row{1};
  std::atomic<int> cursor_column{1};
  std::atomic<bool> cursor_visible{false};
  // A character (or a Tab's last blank) was written in column 80 by a text without a line
  // end: the break to the next row is carried out before the next non-empty text, and is
  // dropped by locate_cursor, set_text_window and clear_screen.
  bool line_break_pending = false;
  int foreground = 7;  // 0 .. 15, plus 16 for blinking on the text screen
  int background = 0;  // 0 .. 7 on the text screen, 0 .. 15 on the picture screen
  // Bumped after every change of a page, the cursor or the mode.
  std::atomic<std::uint64_t> changes{0};
  // The program thread is the only writer, so a plain load and store do: a locked
  // read-modify-write on every printed text and plotted pixel would cost more than the
  // change itself.
  void note_change() { changes.store(changes.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }

  screen_state();  // the start-up text screen: blank cells in 7 on 0, cursor hidden
  int rows() const { return mode.load(std::memory_order_relaxed) == text_screen ? 25 : 30; }
};

enum class line_end : bool { none, newline };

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
// Writes text at the cursor in the current colours; see the layout rules in screen.cpp.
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
