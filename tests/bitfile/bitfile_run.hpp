#pragma once
// A headless run of bitfile in a fresh temporary folder, with the helpers that its tests
// share: typing keys and waiting until the program waits again, reading rows of the
// screen, and writing and reading the folder's files.

#include <gtest/gtest.h>

#include <bitset>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "bitfile/bitfile_program.hpp"
#include "runtime/harness/headless_run.hpp"

namespace bitfile::testing {

inline std::filesystem::path make_temporary_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bitfile_test_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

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

// A row as the screen shows it: the text, padded with blanks to 80 columns.
inline std::string screen_row(std::string_view text) {
  std::string row(text);
  row.resize(80, ' ');
  return row;
}

inline constexpr std::string_view existing_prompt = "EXISTING FileName [d][\\path\\]FileName: ";
inline constexpr std::string_view new_prompt = "NEW FileName [d][\\path\\]FileName: ";

class bitfile_run : public ::testing::Test {
 protected:
  bitfile_run() : folder(make_temporary_folder()) {}
  ~bitfile_run() override {
    harness.reset();
    std::filesystem::remove_all(folder);
  }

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

  std::string row(int number) const { return harness->row_text(number); }
  std::string dump() const { return harness->screen_dump(); }
  int cursor_row() const { return harness->state().screen.cursor_row.load(); }
  int cursor_column() const { return harness->state().screen.cursor_column.load(); }
  std::uint8_t colour(int row_number, int column) const { return harness->attribute(row_number, column) & 0x0F; }

  std::filesystem::path path(std::string_view name) const { return folder / name; }
  void write_file(std::string_view name, std::string_view bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string read_file(std::string_view name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::string bytes(in ? std::filesystem::file_size(path(name)) : 0, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
  }
  bool exists(std::string_view name) const { return std::filesystem::exists(path(name)); }

  // The screen waits at the existing-file prompt with nothing typed.
  void expect_existing_prompt(char mode) const {
    EXPECT_EQ(row(3).substr(50, 3), std::string("<") + mode + ">") << dump();
    EXPECT_EQ(row(6), screen_row(existing_prompt)) << dump();
    for (int blank = 7; blank <= 25; ++blank) EXPECT_EQ(row(blank), screen_row("")) << blank << "\n" << dump();
    EXPECT_EQ(cursor_row(), 6);
    EXPECT_EQ(cursor_column(), 40);
  }
  // The screen waits at the new-file prompt with nothing typed, below the existing name.
  void expect_new_prompt(char mode, std::string_view existing) const {
    EXPECT_EQ(row(3).substr(50, 3), std::string("<") + mode + ">") << dump();
    EXPECT_EQ(row(6), screen_row(std::string(existing_prompt) + std::string(existing))) << dump();
    EXPECT_EQ(row(9), screen_row(new_prompt)) << dump();
    for (int blank = 10; blank <= 25; ++blank) EXPECT_EQ(row(blank), screen_row("")) << blank << "\n" << dump();
    EXPECT_EQ(cursor_row(), 9);
    EXPECT_EQ(cursor_column(), 35);
  }
  // The start screen: the title and the main menu waiting for its key.
  void expect_main_menu() const {
    EXPECT_EQ(row(1), screen_row(std::string(17, ' ') + "ASCII TO BASE-2 FILE & BASE-2 TO ASCII FILE")) << dump();
    EXPECT_EQ(row(3), screen_row("<A>SCII to Base-2 File OR <B>ase-2 to ASCII File: ")) << dump();
    EXPECT_EQ(row(24), screen_row(std::string(29, ' ') + "Hit <Enter> to Quit")) << dump();
    for (int blank : {2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25}) {
      EXPECT_EQ(row(blank), screen_row("")) << blank << "\n" << dump();
    }
    EXPECT_EQ(cursor_row(), 3);
    EXPECT_EQ(cursor_column(), 51);
    EXPECT_FALSE(harness->ended());
  }

  std::filesystem::path folder;
  bitfile_program program;
  std::unique_ptr<rt::harness::headless_run> harness;
};

}  // namespace bitfile::testing
