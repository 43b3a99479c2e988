#pragma once
// A headless run of bitfile in a fresh temporary folder, with the helpers that its tests
// share: typing keys and waiting until the program waits again, reading rows of the
// screen, and writing and reading the folder's files.

#include <gtest/gtest.h>

#include <atomic>
#include <bitset>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bitfile/bitfile_program.hpp"
#include "runtime/harness/headless_run.hpp"
#include "tests/support/screen_checks.hpp"
#include "tests/support/temporary_folder.hpp"

namespace bitfile::testing {

// The Base-2 text of `bytes`, made independently of the program.
inline std::string base2_of(std::string_view bytes) {
  std::string bits;
  for (unsigned char byte : bytes) bits += std::bitset<8>(byte).to_string();
  return bits;
}

inline std::string random_bytes(std::size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

using test_support::padded_row;

inline constexpr std::string_view existing_prompt = "EXISTING FileName [d][\\path\\]FileName: ";
inline constexpr std::string_view new_prompt = "NEW FileName [d][\\path\\]FileName: ";

class bitfile_run : public ::testing::Test {
 protected:
  ~bitfile_run() override { harness.reset(); }

  void SetUp() override {
    harness = std::make_unique<rt::harness::headless_run>([this] { program.main_module(); }, folder);
    wait();
  }

  // Waits until the program waits for a key again (or has ended).
  void wait() { ASSERT_TRUE(harness->wait_idle()) << harness->screen_dump(); }
  void type(std::string_view keys) {
    harness->type(keys);
    wait();
  }
  // A mode, an existing name and a new name, each ended with Enter.
  void convert(char mode, std::string_view existing, std::string_view created) {
    type(std::string(1, mode) + std::string(existing) + "\r" + std::string(created) + "\r");
  }

  // Runs `action` on the program thread when a pass has converted `block` blocks (the
  // first block is its first item alone), as something that comes during that block: set
  // while the program waits, before the keys that start the pass.
  void at_block(std::int64_t block, std::function<void()> action) {
    harness->state().after_block = [block, action = std::move(action)](std::int64_t blocks_done) {
      if (blocks_done == block) action();
    };
  }
  // The same when the program thread has made `piece` pieces of a string's room present (a
  // file's room before it is read whole, a pass's output's before its first item); the
  // count after its latest piece is kept in last_populate_piece.
  void at_populate_piece(std::int64_t piece, std::function<void()> action) {
    harness->state().after_populate_piece = [this, piece, action = std::move(action)](std::int64_t pieces_done) {
      last_populate_piece = pieces_done;
      if (pieces_done == piece) action();
    };
  }
  std::atomic<std::int64_t> last_populate_piece = 0;
  // Pause, pressed while a pass converts its second block: the pass holds there.
  void pause_inside_pass() {
    at_block(2, [this] { rt::pause_program(harness->state()); });
  }

  std::string row(int number) const { return harness->row_text(number); }
  std::string dump() const { return harness->screen_dump(); }
  int cursor_row() const { return harness->state().screen.cursor_row.load(); }
  int cursor_column() const { return harness->state().screen.cursor_column.load(); }
  std::uint8_t colour(int row_number, int column) const { return harness->attribute(row_number, column) & 0x0F; }
  const rt::screen_state& screen() const { return harness->state().screen; }

  std::filesystem::path path(std::string_view name) const { return folder / name; }
  void write_file(std::string_view name, std::string_view bytes) const { test_support::write_file(path(name), bytes); }
  std::string read_file(std::string_view name) const { return test_support::read_file(path(name)); }
  bool exists(std::string_view name) const { return std::filesystem::exists(path(name)); }

  // The title and the main menu, with the chosen mode echoed after it once a key chose one.
  static std::vector<std::string> menu_rows(std::string_view echo = "") {
    std::vector<std::string> rows(rt::text_screen_rows);
    rows[0] = std::string(17, ' ') + "ASCII TO BASE-2 FILE & BASE-2 TO ASCII FILE";
    rows[2] = "<A>SCII to Base-2 File OR <B>ase-2 to ASCII File: " + std::string(echo);
    return rows;
  }
  // The screen waits at the existing-file prompt with nothing typed.
  void expect_existing_prompt(char mode) const {
    std::vector<std::string> rows = menu_rows(std::string("<") + mode + ">");
    rows[5] = existing_prompt;
    EXPECT_TRUE(test_support::screen_shows(screen(), rows, test_support::cursor_at{6, 40}));
  }
  // The screen waits at the new-file prompt with nothing typed, below the existing name.
  void expect_new_prompt(char mode, std::string_view existing) const {
    std::vector<std::string> rows = menu_rows(std::string("<") + mode + ">");
    rows[5] = std::string(existing_prompt) + std::string(existing);
    rows[8] = new_prompt;
    EXPECT_TRUE(test_support::screen_shows(screen(), rows, test_support::cursor_at{9, 35}));
  }
  // The start screen: the title and the main menu waiting for its key.
  void expect_main_menu() const {
    std::vector<std::string> rows = menu_rows();
    rows[23] = std::string(29, ' ') + "Hit <Enter> to Quit";
    EXPECT_TRUE(test_support::screen_shows(screen(), rows, test_support::cursor_at{3, 51}));
    EXPECT_FALSE(harness->ended());
  }

  test_support::temporary_folder temporary;
  const std::filesystem::path& folder = temporary.path();
  bitfile_program program;
  std::unique_ptr<rt::harness::headless_run> harness;
};

}  // namespace bitfile::testing
