#pragma once
// The page model: the text page (80 x 25 cells of a character and an attribute byte) and
// the picture page (640 x 480 palette indices, 80 x 30 cells of 8 x 16 pixels), the text
// window (a band of rows), the cursor, the colours, printing and pixels, all on an explicit
// screen_state. It knows no run and raises no error: an operation given values out of
// range changes nothing and returns false, which the statement layer (screen.hpp) turns
// into error 5.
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
  // Text page, row-major, by cell_index.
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
  int foreground = 7;  // 0 .. 15, plus 16 for blinking on the text screen
  int background = 0;  // 0 .. 7 on the text screen, 0 .. 15 on the picture screen
  // Bumped after every change of a page, the cursor or the mode.
  std::atomic<std::uint64_t> changes{0};
  // The program thread is the only writer, so a plain load and store do: a locked
  // read-modify-write on every printed text and plotted pixel would cost more than the
  // change itself. The store releases the change's writes, and the frame producer reads
  // the count with acquire before it copies the page: a frame that records a count then
  // holds every change up to it, even on a weakly ordered CPU, so a later comparison
  // with that count never skips a redraw that a change still needs.
  void note_change() { changes.store(changes.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

  screen_state();  // the start-up text screen: blank cells in 7 on 0, cursor hidden
  int rows() const { return mode.load(std::memory_order_relaxed) == text_screen ? 25 : 30; }

  // The index of a text cell, 1-based row and column, in `characters` and `attributes`.
  static constexpr int cell_index(int row, int column) { return (row - 1) * text_columns + (column - 1); }

  // The pending line break: a character (or a Tab's last blank) was written in column 80
  // by a text without a line end. The break to the next row is carried out before the next
  // non-empty text, and is dropped by locate_cursor, set_text_window and clear_screen.
  bool line_break_pending() const { return line_break_pending_; }
  void hold_line_break() { line_break_pending_ = true; }
  void drop_line_break() { line_break_pending_ = false; }

 private:
  bool line_break_pending_ = false;
};

enum class line_end : bool { none, newline };

// Colour limits: a text-screen foreground of 16 .. 31 blinks.
inline constexpr int text_foreground_limit = 31;
inline constexpr int colour_limit = 15;

// The fresh screen of a mode: cleared page, cursor at 1,1 and hidden, whole-screen band,
// colours 7 (text) or 15 (picture) on 0.
void page_make_fresh(screen_state& s, int mode);
// The text screen's default colours, 7 on 0.
void page_reset_colours(screen_state& s);
// The band of rows top .. bottom (false unless 1 <= top <= bottom <= rows), the cursor at
// its first row, column 1.
bool page_set_window(screen_state& s, int top, int bottom);
// Clears the band (and on the text screen the last row too) in the background colour;
// the cursor goes to the band's first row, column 1.
void page_clear(screen_state& s);
// Moves the cursor (false unless the row lies in the band or is the screen's last row and
// the column in 1 .. 80) and optionally shows or hides it.
bool page_locate(screen_state& s, int row, int column, std::optional<bool> visible);
// Where the next character goes; during a pending line break the next row (or the band's
// bottom row when the break is pending there) and column 1.
int page_next_row(const screen_state& s);
int page_next_column(const screen_state& s);
// Foreground, and optionally background, in range for the screen (see screen.hpp).
bool page_set_colours(screen_state& s, int foreground, std::optional<int> background);
// Writes text at the cursor in the current colours; see the layout rules in page.cpp.
void page_print(screen_state& s, std::string_view text, line_end end);
// Starts a new line first when the cursor is not in column 1 and the text would run past
// column 80.
void page_wrap_before(screen_state& s, std::string_view text);
// One pixel of the picture screen at rounded coordinates; points outside are not drawn.
// False on the text screen.
bool page_plot(screen_state& s, double x, double y, int colour);
// The colour number of a pixel, -1 outside the screen; nothing on the text screen.
std::optional<std::int16_t> page_pixel(const screen_state& s, double x, double y);

}  // namespace rt
