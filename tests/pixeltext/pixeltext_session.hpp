#pragma once
// A pixeltext run for a test: the program on the headless harness, with relative file
// names resolved in a fresh temporary folder, and the checks that the program tests share.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pixeltext/pixeltext_program.hpp"
#include "runtime/core/state/glyphs.hpp"
#include "runtime/core/statements/errors.hpp"
#include "runtime/harness/headless_run.hpp"
#include "tests/support/screen_checks.hpp"
#include "tests/support/temporary_folder.hpp"

namespace pixeltext_test {

namespace fs = std::filesystem;

using test_support::read_file;
using test_support::temporary_folder;
using test_support::write_file;

// A key of a script: characters typed one key each, or a special key.
using key_step = std::variant<std::string, rt::special_key>;

// A key step as a failure names it: the typed text as a quoted string, or the number of
// the special key.
inline std::string key_step_name(const key_step& key) {
  if (const auto* text = std::get_if<std::string>(&key)) return ::testing::PrintToString(*text);
  return "special key " + std::to_string(int(std::get<rt::special_key>(key)));
}

// A text placed on the text screen, in a colour on black.
using test_support::placed_text;

class pixeltext_session {
 public:
  pixeltext_session() : harness([this] { program.main_routine(); }, folder.path()) {}

  // Waits until the program waits for a key (or has stopped).
  [[nodiscard]] bool idle() { return harness.wait_idle(); }

  void press(const std::vector<key_step>& keys) {
    for (const key_step& key : keys) {
      if (const auto* text = std::get_if<std::string>(&key)) {
        harness.type(*text);
      } else {
        harness.press(std::get<rt::special_key>(key));
      }
    }
  }

  // Types `keys` (at most 15) while the program is held as by the Pause key, so that all
  // of them wait in the keyboard buffer before it takes the first.
  void type_ahead(std::string_view keys) {
    rt::pause_program(harness.state());
    for (const char key : keys) ASSERT_TRUE(harness.press_now(std::uint8_t(key))) << "buffer full";
    rt::resume_program(harness.state());
  }

  fs::path path(std::string_view name) const { return folder.path() / name; }
  const rt::screen_state& screen() { return harness.state().screen; }
  std::string dump() const { return harness.screen_dump(); }

  // Expects the whole text screen to hold exactly these texts, each cell of them in its
  // colour on black, every other cell blank and every cell on a black background.
  void expect_text_screen(const std::vector<placed_text>& texts) {
    ASSERT_EQ(screen().mode.load(), rt::text_screen) << dump();
    std::vector<std::string> rows(rt::text_screen_rows, std::string(rt::text_columns, ' '));
    for (const placed_text& item : texts) rows[item.row - 1].replace(item.column - 1, item.text.size(), item.text);
    EXPECT_TRUE(test_support::screen_shows(screen(), rows));
    for (int row = 1; row <= rt::text_screen_rows; ++row) {
      for (int column = 1; column <= rt::text_columns; ++column) {
        EXPECT_EQ(harness.attribute(row, column) & 0xF0, 0) << "background at " << row << "," << column;
      }
    }
    for (const placed_text& item : texts) {
      EXPECT_TRUE(test_support::text_at(screen(), item));
    }
  }

  void expect_cursor(int row, int column, bool shown = true) {
    EXPECT_EQ(screen().cursor_row.load(), row) << dump();
    EXPECT_EQ(screen().cursor_column.load(), column) << dump();
    EXPECT_EQ(screen().cursor_visible.load(), shown) << dump();
  }

  // Declared in this order so that the run ends before the program and the folder go.
  temporary_folder folder;
  pixeltext::pixeltext_program program;
  rt::harness::headless_run harness;
};

// Whether the drawing of a text without carriage returns and Tabs, 80 cells to a row from
// the top left, lights the pixel.
inline bool drawn_pixel(std::string_view text, int x, int y) {
  const std::size_t cell = std::size_t(y / rt::glyph_height) * 80 + std::size_t(x / rt::glyph_width);
  return cell < text.size() && rt::glyph_pixel_set(std::uint8_t(text[cell]), x % rt::glyph_width, y % rt::glyph_height);
}

// The Binary Pixel Data of such a text: from the first pixel of the first pixel row with a
// lit pixel to the last lit pixel, padded with "0" to a multiple of 8.
inline std::string expected_bits(std::string_view text) {
  std::string all;
  for (int y = 0; y < rt::picture_height; ++y) {
    for (int x = 0; x < rt::picture_width; ++x) all += drawn_pixel(text, x, y) ? '1' : '0';
  }
  const std::size_t first = all.find('1');
  if (first == std::string::npos) return "";
  const std::size_t start = first / rt::picture_width * rt::picture_width;
  std::string bits = all.substr(start, all.rfind('1') + 1 - start);
  bits.append((8 - bits.size() % 8) % 8, '0');
  return bits;
}

// The main menu as it waits for its choice (the cursor at row 3, column 39).
inline const std::vector<placed_text> main_menu_screen = {
    {1, 24, "TEXT TO PIXELS & PIXELS TO TEXT", 9},
    {24, 30, "Hit <Enter> to Quit", 15},
    {3, 1, "<T>", 14},
    {3, 4, "ext to Pixels or ", 2},
    {3, 21, "<P>", 14},
    {3, 24, "ixels to Text: ", 2},
};

inline void expect_main_menu(pixeltext_session& session) {
  session.expect_text_screen(main_menu_screen);
  session.expect_cursor(3, 39);
  EXPECT_EQ(session.screen().window_top, 1);
  EXPECT_EQ(session.screen().window_bottom, 25);
}

// The viewer's prompt as it waits for a name: the menu with its echo stays above it.
inline const std::vector<placed_text> existing_file_prompt_screen = {
    {1, 24, "TEXT TO PIXELS & PIXELS TO TEXT", 9},
    {3, 1, "<T>", 14},
    {3, 4, "ext to Pixels or ", 2},
    {3, 21, "<P>", 14},
    {3, 24, "ixels to Text: ", 2},
    {3, 39, "<P>", 14},
    {9, 1, "EXISTING File [d:][\\path\\]FileName.txt: ", 2},
    {24, 29, "Hit <Enter> to Go Back", 15},
};

inline void expect_existing_file_prompt(pixeltext_session& session) {
  session.expect_text_screen(existing_file_prompt_screen);
  session.expect_cursor(9, 41);
}

// The editor as it starts: an empty window of rows 1 to 23 above its hint.
inline void expect_empty_editor(pixeltext_session& session) {
  session.expect_text_screen({{24, 15, "Start Typing Above This Line - Hit <Esc> When Done", 15}});
  session.expect_cursor(1, 1);
  EXPECT_EQ(session.screen().window_top, 1);
  EXPECT_EQ(session.screen().window_bottom, 23);
}

// Types `text` into the editor and ends it with Esc; the scan runs and the save question
// waits.
inline void type_and_scan(pixeltext_session& session, std::string_view text) {
  ASSERT_TRUE(session.idle()) << session.dump();
  session.harness.type("t");
  session.harness.type(text);
  session.harness.type("\x1b");
  ASSERT_TRUE(session.idle()) << session.dump();
  ASSERT_EQ(session.harness.row_text(3).substr(0, 41), "Save Binary Pixel Data to New File? (Y/N)") << session.dump();
}

}  // namespace pixeltext_test
