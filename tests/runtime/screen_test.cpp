// The screen's operations other than text layout: screen modes and the fresh screen, the
// restart's reset, text windows, clearing, the cursor, colours, pixels and printing on the
// picture screen.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/state/glyphs.hpp"
#include "runtime/core/statements/screen.hpp"
#include "runtime/core/statements/statement_check.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/run_fixture.hpp"
#include "tests/support/screen_checks.hpp"

namespace {

using test_support::attribute_at;
using test_support::PrintTo;

using rt::picture_screen;
using rt::text_screen;

// Each test gets a fresh active run; s is declared after fixture, so it binds to a screen that
// already exists.
class screen : public ::testing::Test {
 protected:
  int error() const { return fixture.run.signals.error_code.load(); }
  std::uint8_t character(int row, int column) const {
    // cell_index turns a 1-based row and column into the index of that cell in the character and
    // attribute arrays.
    return s.characters[rt::screen_state::cell_index(row, column)].load();
  }
  // Pixels are 0-based, stored row after row with picture_width pixels each.
  std::uint8_t pixel(int x, int y) const { return s.pixels[y * rt::picture_width + x].load(); }
  // A counter the later tests expect to rise on every change of page, cursor or mode.
  std::uint64_t changes() const { return s.changes.load(); }

  // Leaves marks everywhere a fresh screen must reset: page, colours, band, cursor, its
  // visibility and a pending line break.
  void dirty_current_screen() {
    if (s.mode == picture_screen) {
      // Marks two opposite corners of the picture, which the text screen has no use for.
      rt::set_pixel(0, 0, 9);
      rt::set_pixel(639, 479, 9);
    }
    rt::set_color(14, 1);
    rt::set_text_window(3, 20);
    // The third argument also makes the cursor visible; the 80 '#' fill the band's bottom row 20
    // and leave the break pending there. An ASSERT failing here returns only from this helper.
    rt::locate_cursor(20, 1, true);
    rt::print_string(std::string(80, '#'));
    ASSERT_TRUE(s.line_break_pending());
    ASSERT_EQ(error(), 0);
  }

  rt::testing::run_fixture fixture;
  rt::screen_state& s = fixture.run.screen;
};

// The page, band, cursor and colours of the fresh screen of a mode.
void expect_fresh(const rt::screen_state& s, int mode) {
  // The text screen's band ends at 25 and prints in 7, the picture screen's at 30 and in 15; every
  // text cell must be a blank in 0x07 and every pixel 0.
  const bool text = mode == text_screen;
  EXPECT_EQ(s.mode.load(), mode);
  EXPECT_EQ(s.window_top, 1);
  EXPECT_EQ(s.window_bottom, text ? 25 : 30);
  EXPECT_EQ(s.cursor_row.load(), 1);
  EXPECT_EQ(s.cursor_column.load(), 1);
  EXPECT_FALSE(s.line_break_pending());
  EXPECT_FALSE(s.cursor_visible.load());
  EXPECT_EQ(s.foreground, text ? 7 : 15);
  EXPECT_EQ(s.background, 0);
  if (text) {
    for (std::size_t i = 0; i < s.characters.size(); ++i) {
      ASSERT_EQ(s.characters[i].load(), ' ') << "cell " << i;
      ASSERT_EQ(s.attributes[i].load(), 0x07) << "cell " << i;
    }
  } else {
    for (int i = 0; i < rt::picture_width * rt::picture_height; ++i) {
      ASSERT_EQ(s.pixels[i].load(), 0) << "pixel " << i;
    }
  }
}

// --- screen modes --------------------------------------------------------------------

TEST_F(screen, starts_as_the_fresh_text_screen) { expect_fresh(s, text_screen); }

// The text screen is dirtied first, so the switch must reset colours, band, cursor, visibility and
// the pending break, not just the page.
TEST_F(screen, picture_mode_gives_a_fresh_picture_screen) {
  dirty_current_screen();
  rt::set_screen_mode(picture_screen);
  expect_fresh(s, picture_screen);
}

// Both screens are dirtied in turn, so the fresh text screen cannot owe its state to the picture
// screen's reset.
TEST_F(screen, text_mode_gives_a_fresh_text_screen) {
  dirty_current_screen();
  rt::set_screen_mode(picture_screen);
  dirty_current_screen();
  rt::set_screen_mode(text_screen);
  expect_fresh(s, text_screen);
}

class same_mode : public screen, public ::testing::WithParamInterface<int> {};

// Selecting the mode in force must not even move the change counter, and every mark of the dirtied
// screen must survive.
TEST_P(same_mode, selecting_the_screen_in_force_changes_nothing) {
  rt::set_screen_mode(GetParam());
  dirty_current_screen();
  const std::uint64_t before = changes();
  rt::set_screen_mode(GetParam());
  EXPECT_EQ(changes(), before);
  EXPECT_TRUE(s.line_break_pending());
  EXPECT_EQ(s.window_top, 3);
  EXPECT_EQ(s.foreground, 14);
  EXPECT_TRUE(s.cursor_visible.load());
  if (GetParam() == text_screen) {
    EXPECT_EQ(character(20, 80), '#');
  } else {
    EXPECT_EQ(pixel(639, 479), 9);
  }
}

INSTANTIATE_TEST_SUITE_P(modes, same_mode, ::testing::Values(text_screen, picture_screen));

class unknown_mode : public screen, public ::testing::WithParamInterface<int> {};

// Any number other than the two mode values raises error 5 and leaves the text screen, its page
// and its band as they were.
TEST_P(unknown_mode, is_error_5_and_changes_nothing) {
  dirty_current_screen();
  rt::set_screen_mode(GetParam());
  EXPECT_EQ(error(), 5);
  EXPECT_EQ(s.mode.load(), text_screen);
  EXPECT_EQ(character(20, 1), '#');
  EXPECT_EQ(s.window_top, 3);
}

INSTANTIATE_TEST_SUITE_P(numbers, unknown_mode, ::testing::Values(-1, 1, 2, 7, 11, 13, 256));

// While frames are produced the switch waits for the producer's grant and releases the
// lock afterwards; no page of the new mode appears before the grant.
TEST_F(screen, mode_change_waits_for_the_display_lock_grant) {
  // With frames_produced set, the switch asks for the display lock. The producer waits until
  // display_requested, sleeps 20 ms so an early switch would have time to show, records the mode
  // it sees and only then grants.
  fixture.run.signals.frames_produced = true;
  std::atomic<int> mode_seen_at_request{-1};
  std::thread producer([&] {
    while (fixture.run.signals.display_lock.load() != rt::display_requested) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    mode_seen_at_request = s.mode.load();
    fixture.run.signals.display_lock = rt::display_granted;
  });
  rt::set_screen_mode(picture_screen);
  producer.join();
  EXPECT_EQ(mode_seen_at_request.load(), text_screen);
  EXPECT_EQ(s.mode.load(), picture_screen);
  EXPECT_EQ(fixture.run.signals.display_lock.load(), rt::display_free);
}

// A run that is ending grants nothing (its housekeeping thread waits for this thread), so
// the switch must not wait for ever.
TEST_F(screen, mode_change_does_not_wait_for_a_grant_when_the_run_is_ending) {
  // No producer thread runs here, so a switch that waited for a grant would hang the test.
  fixture.run.signals.frames_produced = true;
  fixture.run.signals.exit_requested = true;
  rt::set_screen_mode(picture_screen);
  EXPECT_EQ(s.mode.load(), picture_screen);
  EXPECT_EQ(fixture.run.signals.display_lock.load(), rt::display_free);
}

// Without frame production the lock is never taken.
TEST_F(screen, without_frame_production_the_mode_changes_at_once) {
  rt::set_screen_mode(picture_screen);
  EXPECT_EQ(s.mode.load(), picture_screen);
  EXPECT_EQ(fixture.run.signals.display_lock.load(), rt::display_free);
}

// --- reset_screen ----------------------------------------------------------------------

TEST_F(screen, reset_on_the_picture_screen_gives_the_fresh_text_screen) {
  // Reset on the picture screen is expected to return to the fresh text screen.
  rt::set_screen_mode(picture_screen);
  dirty_current_screen();
  rt::reset_screen();
  expect_fresh(s, text_screen);
}

// On the text screen reset only restores colours 7 on 0; the cell written earlier in 14 on 1 keeps
// 0x1E, and band, cursor, visibility and the pending break remain.
TEST_F(screen, reset_on_the_text_screen_sets_only_the_colours) {
  dirty_current_screen();
  rt::reset_screen();
  EXPECT_EQ(s.foreground, 7);
  EXPECT_EQ(s.background, 0);
  EXPECT_EQ(character(20, 80), '#');
  EXPECT_EQ(attribute_at(s, 20, 80), 0x1E);
  EXPECT_EQ(s.window_top, 3);
  EXPECT_EQ(s.window_bottom, 20);
  EXPECT_EQ(s.cursor_row.load(), 20);
  EXPECT_EQ(s.cursor_column.load(), 80);
  EXPECT_TRUE(s.line_break_pending());
  EXPECT_TRUE(s.cursor_visible.load());
}

// --- set_text_window -------------------------------------------------------------------

struct window_case {
  const char* name;
  int mode, top, bottom;
  bool allowed;
};

class text_window : public screen, public ::testing::WithParamInterface<window_case> {};

// The band 2..10 and an "x" in column 80 of row 5 leave a pending break. An allowed band moves the
// cursor to its top row, column 1, and clears the break; a refused one raises error 5 and keeps
// band, cursor and break.
TEST_P(text_window, sets_the_band_or_is_error_5) {
  const window_case& c = GetParam();
  rt::set_screen_mode(c.mode);
  rt::set_text_window(2, 10);
  rt::locate_cursor(5, 80);
  rt::print_string("x");  // leaves a pending break
  rt::set_text_window(c.top, c.bottom);
  if (c.allowed) {
    EXPECT_EQ(error(), 0);
    EXPECT_EQ(s.window_top, c.top);
    EXPECT_EQ(s.window_bottom, c.bottom);
    EXPECT_EQ(rt::cursor_row(), c.top);
    EXPECT_EQ(rt::cursor_column(), 1);
    EXPECT_FALSE(s.line_break_pending());
  } else {
    EXPECT_EQ(error(), 5);
    EXPECT_EQ(s.window_top, 2);
    EXPECT_EQ(s.window_bottom, 10);
    EXPECT_EQ(s.cursor_row.load(), 5);
    EXPECT_TRUE(s.line_break_pending());
  }
}

INSTANTIATE_TEST_SUITE_P(
    cases, text_window,
    ::testing::Values(window_case{"text_rows_1_to_23", text_screen, 1, 23, true},
                      window_case{"text_rows_9_to_24", text_screen, 9, 24, true},
                      window_case{"text_row_25_alone", text_screen, 25, 25, true},
                      window_case{"text_whole_screen", text_screen, 1, 25, true},
                      window_case{"text_top_0", text_screen, 0, 10, false},
                      window_case{"text_top_below_bottom", text_screen, 6, 5, false},
                      window_case{"text_bottom_26", text_screen, 1, 26, false},
                      window_case{"text_negative_rows", text_screen, -3, -1, false},
                      window_case{"picture_whole_screen", picture_screen, 1, 30, true},
                      window_case{"picture_rows_24_to_30", picture_screen, 24, 30, true},
                      window_case{"picture_bottom_31", picture_screen, 1, 31, false}),
    test_support::case_name{});

// With no arguments the band becomes the whole screen of the current mode and the cursor goes to
// row 1.
TEST_F(screen, text_window_without_rows_is_the_whole_screen) {
  for (const int mode : {text_screen, picture_screen}) {
    SCOPED_TRACE(mode == text_screen ? "text screen" : "picture screen");
    rt::set_screen_mode(mode);
    rt::set_text_window(4, 6);
    rt::set_text_window();
    EXPECT_EQ(s.window_top, 1);
    EXPECT_EQ(s.window_bottom, mode == text_screen ? 25 : 30);
    EXPECT_EQ(rt::cursor_row(), 1);
  }
}

// --- clear_screen ----------------------------------------------------------------------

TEST_F(screen, clear_on_the_text_screen_clears_the_band_and_the_last_row) {
  for (int row = 1; row <= 25; ++row) {
    rt::locate_cursor(row, 1);
    // Row 1 holds 'B's, row 2 'C's and so on, so rows outside the clear keep a letter tied to
    // their number.
    rt::print_string(std::string(80, char('A' + row)));
  }
  // Clearing with band 3..24 empties rows 3..25, the band plus the screen's last row, in the
  // current colours 0x1E; rows 1 and 2 keep their letters in 0x07.
  rt::set_text_window(3, 24);
  rt::set_color(14, 1);
  rt::locate_cursor(24, 80);
  rt::print_string("!");
  rt::clear_screen();
  for (int row = 1; row <= 25; ++row) {
    const bool cleared = row >= 3;
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(character(row, column), cleared ? ' ' : 'A' + row) << row << "," << column;
      ASSERT_EQ(attribute_at(s, row, column), cleared ? 0x1E : 0x07) << row << "," << column;
    }
  }
  EXPECT_EQ(rt::cursor_row(), 3);
  EXPECT_EQ(rt::cursor_column(), 1);
  EXPECT_FALSE(s.line_break_pending());
}

TEST_F(screen, clear_on_the_picture_screen_fills_the_bands_pixel_rows_with_the_background) {
  rt::set_screen_mode(picture_screen);
  for (int y = 0; y < rt::picture_height; ++y) {
    for (int x = 0; x < rt::picture_width; ++x) rt::set_pixel(x, y, 5);
  }
  rt::set_text_window(9, 24);
  rt::set_color(15, 2);
  rt::clear_screen();
  for (int y = 0; y < rt::picture_height; ++y) {
    // Text row r covers pixel rows (r - 1) * 16 .. r * 16 - 1, so band 9..24 covers y 128 .. 383,
    // which take the background 2.
    const bool in_band = y >= 8 * 16 && y < 24 * 16;  // text rows 9 .. 24
    for (int x = 0; x < rt::picture_width; ++x) {
      ASSERT_EQ(pixel(x, y), in_band ? 2 : 5) << x << "," << y;
    }
  }
  EXPECT_EQ(rt::cursor_row(), 9);
  EXPECT_EQ(rt::cursor_column(), 1);
}

// --- locate_cursor ---------------------------------------------------------------------

struct locate_case {
  const char* name;
  int row, column;
  bool allowed;
};

class locate : public screen, public ::testing::WithParamInterface<locate_case> {};

// In the editor's band of rows 1 .. 23: rows of the band and the screen's last row only.
TEST_P(locate, moves_the_cursor_or_is_error_5) {
  // The band is rows 1..23: row 25 is allowed although outside the band, row 24 is not, and
  // locating where the cursor already is still clears the pending break.
  const locate_case& c = GetParam();
  rt::set_text_window(1, 23);
  rt::locate_cursor(10, 80);
  rt::print_string("x");  // leaves a pending break
  rt::locate_cursor(c.row, c.column);
  if (c.allowed) {
    EXPECT_EQ(error(), 0);
    EXPECT_EQ(rt::cursor_row(), c.row);
    EXPECT_EQ(rt::cursor_column(), c.column);
    EXPECT_FALSE(s.line_break_pending());
  } else {
    EXPECT_EQ(error(), 5);
    EXPECT_EQ(s.cursor_row.load(), 10);
    EXPECT_EQ(s.cursor_column.load(), 80);
    EXPECT_TRUE(s.line_break_pending());
  }
}

INSTANTIATE_TEST_SUITE_P(
    cases, locate,
    ::testing::Values(locate_case{"top_left", 1, 1, true},
                      locate_case{"end_of_the_band", 23, 80, true},
                      locate_case{"last_row_of_the_screen", 25, 1, true},
                      locate_case{"row_below_the_band", 24, 1, false},
                      locate_case{"row_0", 0, 1, false},
                      locate_case{"row_26", 26, 1, false},
                      locate_case{"column_0", 1, 0, false},
                      locate_case{"column_81", 1, 81, false},
                      locate_case{"where_the_cursor_is", 10, 80, true}),
    test_support::case_name{});

// Visibility changes only when the third argument is given; the refused locate to row 99 leaves it
// unchanged.
TEST_F(screen, locate_changes_the_visibility_only_when_given) {
  rt::locate_cursor(2, 2, true);
  EXPECT_TRUE(s.cursor_visible.load());
  rt::locate_cursor(3, 3);
  EXPECT_TRUE(s.cursor_visible.load());
  rt::locate_cursor(4, 4, false);
  EXPECT_FALSE(s.cursor_visible.load());
  rt::locate_cursor(99, 4, true);
  EXPECT_FALSE(s.cursor_visible.load());
}

// --- set_color -------------------------------------------------------------------------

struct colour_case {
  const char* name;
  int mode, foreground;
  std::optional<int> background;
  bool allowed;
  std::uint8_t attribute;  // of a character printed then (text screen)
};

class colours : public screen, public ::testing::WithParamInterface<colour_case> {};

// Each case starts from colours 3 on 2, so a refused call is seen to keep both.
TEST_P(colours, set_the_printing_colours_or_are_error_5) {
  const colour_case& c = GetParam();
  rt::set_screen_mode(c.mode);
  rt::set_color(3, 2);
  if (c.background) {
    rt::set_color(c.foreground, *c.background);
  } else {
    rt::set_color(c.foreground);
  }
  EXPECT_EQ(error(), c.allowed ? 0 : 5);
  if (!c.allowed) {
    EXPECT_EQ(s.foreground, 3);
    EXPECT_EQ(s.background, 2);
  }
  if (c.mode == text_screen) {
    // The error is cleared before the print, so the attribute check does not run with error 5
    // pending.
    fixture.run.signals.error_code = 0;
    rt::print_string("x");
    EXPECT_EQ(attribute_at(s, 1, 1), c.attribute);
  }
}

// A foreground of 16..31 sets 0x80 and uses its low four bits, so 31 on 4 gives 0x80 | 0x40 | 0x0F
// = 0xCF; a foreground-only call keeps background 2, giving 0x2E; a refused call keeps 3 on 2,
// giving 0x23.
INSTANTIATE_TEST_SUITE_P(
    cases, colours,
    ::testing::Values(colour_case{"text_foreground_only", text_screen, 14, std::nullopt, true, 0x2E},
                      colour_case{"text_white_on_black", text_screen, 15, 0, true, 0x0F},
                      colour_case{"text_background_9", text_screen, 7, 9, true, 0x17},  // three bits of background
                      colour_case{"text_blinking_black", text_screen, 16, 0, true, 0x80},
                      colour_case{"text_blinking_white_on_red", text_screen, 31, 4, true, 0xCF},
                      colour_case{"text_foreground_32", text_screen, 32, std::nullopt, false, 0x23},
                      colour_case{"text_foreground_negative", text_screen, -1, 0, false, 0x23},
                      colour_case{"text_background_16", text_screen, 7, 16, false, 0x23},
                      colour_case{"text_background_negative", text_screen, 7, -1, false, 0x23},
                      colour_case{"picture_white_on_white", picture_screen, 15, 15, true, 0},
                      colour_case{"picture_foreground_16", picture_screen, 16, std::nullopt, false, 0},
                      colour_case{"picture_background_16", picture_screen, 7, 16, false, 0}),
    test_support::case_name{});

// --- pixels ----------------------------------------------------------------------------

struct rounding_case {
  const char* name;
  double x, y;
  int expected_x, expected_y;  // -1: outside the screen
};

class pixel_rounding : public screen, public ::testing::WithParamInterface<rounding_case> {};

// Each point is set in colour 12 and must light exactly one pixel, or none when it rounds outside;
// read_pixel at the same point gives 12, or -1 outside, and neither call raises an error.
TEST_P(pixel_rounding, rounds_to_the_nearest_pixel_and_ignores_points_outside) {
  const rounding_case& c = GetParam();
  rt::set_screen_mode(picture_screen);
  rt::set_pixel(c.x, c.y, 12);
  EXPECT_EQ(error(), 0);
  int lit = 0;
  for (int y = 0; y < rt::picture_height; ++y) {
    for (int x = 0; x < rt::picture_width; ++x) {
      if (pixel(x, y) == 0) continue;
      ++lit;
      EXPECT_EQ(x, c.expected_x);
      EXPECT_EQ(y, c.expected_y);
    }
  }
  const bool inside = c.expected_x >= 0;
  EXPECT_EQ(lit, inside ? 1 : 0);
  EXPECT_EQ(rt::read_pixel(c.x, c.y), inside ? 12 : -1);
}

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// Halves round to even: 2.5 becomes 2 and 3.5 becomes 4. -0.4 rounds to 0 and stays inside, while
// 639.5 rounds to 640 and -0.6 to -1, both outside; NaN lands nowhere.
INSTANTIATE_TEST_SUITE_P(
    cases, pixel_rounding,
    ::testing::Values(rounding_case{"whole_numbers", 10, 20, 10, 20},
                      rounding_case{"fractions", 10.4, 20.6, 10, 21},
                      rounding_case{"halves", 2.5, 3.5, 2, 4},  // halves to even
                      rounding_case{"just_left_of_0", -0.4, 0, 0, 0},
                      rounding_case{"just_inside_the_far_corner", 639.4, 479.4, 639, 479},
                      rounding_case{"rounds_past_the_right_edge", 639.5, 0, -1, -1},
                      rounding_case{"rounds_past_the_bottom", 0, 479.6, -1, -1},
                      rounding_case{"rounds_past_the_left_edge", -0.6, 0, -1, -1},
                      rounding_case{"negative", -1, -1, -1, -1},
                      rounding_case{"far_outside", 1e12, 5, -1, -1},
                      rounding_case{"not_a_number", not_a_number, 5, -1, -1}),
    test_support::case_name{});

TEST_F(screen, set_pixel_uses_the_foreground_and_reset_pixel_the_background) {
  rt::set_screen_mode(picture_screen);
  rt::set_color(14, 4);
  // Without a colour set_pixel uses the foreground 14 and reset_pixel the background 4; an
  // untouched pixel still reads 0.
  rt::set_pixel(3, 3);
  rt::reset_pixel(4, 4);
  EXPECT_EQ(rt::read_pixel(3, 3), 14);
  EXPECT_EQ(rt::read_pixel(4, 4), 4);
  EXPECT_EQ(rt::read_pixel(5, 5), 0);
}

TEST_F(screen, set_pixel_with_a_colour_outside_0_to_15_is_error_5) {
  rt::set_screen_mode(picture_screen);
  for (const int colour : {16, -1}) {
    rt::set_pixel(1, 1, colour);
    EXPECT_EQ(error(), 5) << colour;
    EXPECT_EQ(pixel(1, 1), 0) << colour;
    // Cleared after each colour, because a pending error would make the next set_pixel do nothing.
    fixture.run.signals.error_code = 0;
  }
}

// On the text screen each pixel operation raises error 5, and read_pixel gives 0 there rather than
// the -1 of a point outside the picture.
TEST_F(screen, pixel_operations_on_the_text_screen_are_error_5) {
  const std::vector<std::pair<const char*, std::function<void()>>> operations = {
      {"set pixel", [] { rt::set_pixel(1, 1); }},
      {"set pixel in a colour", [] { rt::set_pixel(1, 1, 3); }},
      {"reset pixel", [] { rt::reset_pixel(1, 1); }},
      {"read pixel", [] { EXPECT_EQ(rt::read_pixel(1, 1), 0); }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    operation();
    EXPECT_EQ(error(), 5);
    fixture.run.signals.error_code = 0;
  }
  EXPECT_EQ(pixel(1, 1), 0);
}

// --- printing on the picture screen ----------------------------------------------------

TEST_F(screen, printing_on_the_picture_screen_draws_the_glyph_pixels) {
  // Row 2, column 3 starts at x = 16, y = 16 with cells 8 wide and 16 high; every glyph pixel
  // takes the foreground 14, every other pixel of the cell the background 1, and the cursor
  // advances two columns to 5.
  rt::set_screen_mode(picture_screen);
  rt::set_color(14, 1);
  rt::locate_cursor(2, 3);
  rt::print_string("A$");
  for (int cell = 0; cell < 2; ++cell) {
    const std::uint8_t glyph = "A$"[cell];
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) {
        ASSERT_EQ(pixel(16 + cell * 8 + x, 16 + y), rt::glyph_pixel_set(glyph, x, y) ? 14 : 1)
            << "glyph " << glyph << " pixel " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(rt::cursor_column(), 5);
}

// "A" printed at row 1, column 1: its lit pixels in index order run from (3, 2) to (6, 11).
TEST_F(screen, capital_a_at_the_top_left_lights_from_3_2_to_6_11) {
  rt::set_screen_mode(picture_screen);
  rt::set_color(7, 0);
  rt::print_string("A");
  int first = -1, last = -1;
  for (int y = 0; y < rt::picture_height; ++y) {
    for (int x = 0; x < rt::picture_width; ++x) {
      if (rt::read_pixel(x, y) == 0) continue;
      // The index y * 640 + x orders lit pixels by row, then column, so first and last are the
      // first and last in reading order.
      if (first < 0) first = y * rt::picture_width + x;
      last = y * rt::picture_width + x;
    }
  }
  EXPECT_EQ(first, 2 * 640 + 3);
  EXPECT_EQ(last, 11 * 640 + 6);
}

TEST_F(screen, a_new_line_on_the_picture_screen_scrolls_the_bands_pixel_rows) {
  rt::set_screen_mode(picture_screen);
  rt::set_pixel(0, 0, 9);      // row 1, outside the band
  rt::set_pixel(5, 29 * 16, 9);  // row 30, outside the band
  // Band 2..29 leaves rows 1 and 30 outside, where the two marks must survive the scroll.
  rt::set_text_window(2, 29);
  rt::set_color(7, 3);
  rt::locate_cursor(29, 1);
  // The new line on the band's bottom row scrolls pixel rows 16 .. 463 up by 16, bringing in a
  // bottom row filled with the background 3.
  rt::print_string("_", rt::line_end::newline);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(pixel(x, 27 * 16 + 13), 7) << x;  // the "_" went up to row 28
  }
  EXPECT_EQ(pixel(0, 27 * 16), 3);  // its background came along
  for (int x = 0; x < rt::picture_width; ++x) {
    ASSERT_EQ(pixel(x, 28 * 16 + 13), 3) << x;  // the new bottom row: background
  }
  EXPECT_EQ(pixel(0, 0), 9);
  EXPECT_EQ(pixel(5, 29 * 16), 9);
  EXPECT_EQ(rt::cursor_row(), 29);
}

// --- what the frame producer relies on -------------------------------------------------

TEST_F(screen, every_change_of_page_cursor_or_mode_counts) {
  // The order matters: the locate to column 70 makes 20 'w's run past column 80, so wrap moves;
  // the pixel operations and "picture print" run after the switch to the picture screen, and reset
  // then returns to the text screen.
  const std::vector<std::pair<const char*, std::function<void()>>> operations = {
      {"print", [] { rt::print_string("x"); }},
      {"line end", [] { rt::print_string("", rt::line_end::newline); }},
      {"locate", [] { rt::locate_cursor(5, 5); }},
      {"clear", [] { rt::clear_screen(); }},
      {"window", [] { rt::set_text_window(2, 20); }},
      {"locate before wrap", [] { rt::locate_cursor(5, 70); }},
      {"wrap", [] { rt::wrap_before_print(std::string(20, 'w')); }},
      {"mode", [] { rt::set_screen_mode(picture_screen); }},
      {"set pixel", [] { rt::set_pixel(1, 1); }},
      {"reset pixel", [] { rt::reset_pixel(1, 1); }},
      {"picture print", [] { rt::print_string("y"); }},
      {"reset", [] { rt::reset_screen(); }},
  };
  for (const auto& [name, operation] : operations) {
    const std::uint64_t before = changes();
    operation();
    EXPECT_GT(changes(), before) << name;
  }
  EXPECT_EQ(error(), 0);
}

// The first error of a statement wins: operations that can fail do nothing after it.
TEST_F(screen, operations_that_can_fail_do_nothing_while_an_error_is_pending) {
  // With error 53 pending, locate, colours, band and mode all stay as on the fresh text screen.
  rt::raise_error(53);
  rt::locate_cursor(7, 7);
  rt::set_color(2, 3);
  rt::set_text_window(4, 5);
  rt::set_screen_mode(picture_screen);
  EXPECT_EQ(error(), 53);
  EXPECT_EQ(s.cursor_row.load(), 1);
  EXPECT_EQ(s.foreground, 7);
  EXPECT_EQ(s.window_top, 1);
  EXPECT_EQ(s.mode.load(), text_screen);
}

}  // namespace
