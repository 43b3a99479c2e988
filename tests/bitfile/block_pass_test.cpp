// The passes in blocks against the statement-by-statement passes: the same output file,
// the same final page cell by cell with the cursor, the same variables; and a page taken
// as a frame during a pass shows one byte's display.

#include <gtest/gtest.h>

#include <bitset>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "bitfile/bitfile_program.hpp"
#include "bitfile/block_pass.hpp"
#include "bitfile_run.hpp"
#include "reference_passes.hpp"
#include "runtime/core/statements/files.hpp"
#include "tests/support/run_fixture.hpp"

namespace bitfile::testing {
namespace {

// What a pass leaves: the file, the page and the cursor, and the program's variables.
struct pass_result {
  std::string file;
  std::vector<std::uint8_t> characters;
  std::vector<std::uint8_t> attributes;
  int cursor_row = 0;
  int cursor_column = 0;
  bool cursor_visible = false;
  bool line_break_pending = false;
  // The program strings are kept in a fixed order so that two results compare element by element.
  std::vector<std::string> strings;
  std::int32_t position = 0;
};

using pass_routine = section (*)(bitfile_program&);

// These wrappers give the program's member passes the plain pass_routine type, shared with the
// reference passes.
section block_ascii_to_base2(bitfile_program& program) { return program.ascii_to_base2(); }
section block_base2_to_ascii(bitfile_program& program) { return program.base2_to_ascii(); }

// One pass in a fresh run, from the state that the new-file prompt leaves.
pass_result run_pass(pass_routine pass, char mode, std::string_view input) {
  // The folder is declared outside the inner block so it outlives the fixture, and the output file
  // can still be read once the block has ended.
  const test_support::temporary_folder folder;
  pass_result result;
  {
    // The fixture and the program are destroyed at the end of this block, before the file is read
    // below.
    rt::testing::run_fixture fixture;
    fixture.run.files.directory = folder.path().string();
    bitfile_program program;
    EXPECT_EQ(program.start(), section::main_menu);
    // The mode, contents and name are set directly instead of being typed, then the output is
    // opened: the state the new-file prompt leaves.
    program.menu_key = std::string(1, mode);
    program.file_data = input;
    program.new_name = "out";
    program.open_new_file();
    EXPECT_EQ(pass(program), section::restart);
    const rt::screen_state& screen = fixture.run.screen;
    // Every cell is copied, characters and attributes alike, so the whole page is compared later.
    for (std::size_t cell = 0; cell < screen.characters.size(); ++cell) {
      result.characters.push_back(screen.characters[cell].load());
      result.attributes.push_back(screen.attributes[cell].load());
    }
    result.cursor_row = screen.cursor_row.load();
    result.cursor_column = screen.cursor_column.load();
    result.cursor_visible = screen.cursor_visible.load();
    result.line_break_pending = screen.line_break_pending();
    // The list's order is the comparison order, so it must stay the same for every run.
    for (const rt::program_string* text :
         {&program.bit_group, &program.group_high_bits, &program.group_high_digit, &program.group_low_bits,
          &program.group_low_digit, &program.hex_literal, &program.converted_piece, &program.output_data,
          &program.current_char, &program.char_high_digit, &program.char_low_digit, &program.char_high_bits,
          &program.char_low_bits}) {
      result.strings.emplace_back(*text);
    }
    result.position = program.position;
  }
  // The file is read after the inner block, once the fixture and program have been destroyed.
  result.file = test_support::read_file(folder / "out");
  return result;
}

void expect_same_as_reference(char mode, std::string_view input, const std::string& what) {
  const bool mode_a = mode == 'A';
  // Each pass gets its own fresh run, folder and fixture, so neither sees the other's file or
  // screen.
  const pass_result blocks = run_pass(mode_a ? block_ascii_to_base2 : block_base2_to_ascii, mode, input);
  const pass_result reference = run_pass(mode_a ? reference_ascii_to_base2 : reference_base2_to_ascii, mode, input);
  EXPECT_EQ(blocks.file, reference.file) << what;
  for (std::size_t cell = 0; cell < reference.characters.size(); ++cell) {
    // Cell index to 1-based position on the 80-column page; for example, cell 81 is row 2, column
    // 2.
    const int row = int(cell / 80) + 1, column = int(cell % 80) + 1;
    EXPECT_EQ(blocks.characters[cell], reference.characters[cell]) << what << ": row " << row << ", column " << column;
    EXPECT_EQ(blocks.attributes[cell], reference.attributes[cell]) << what << ": row " << row << ", column " << column;
  }
  EXPECT_EQ(blocks.cursor_row, reference.cursor_row) << what;
  EXPECT_EQ(blocks.cursor_column, reference.cursor_column) << what;
  EXPECT_EQ(blocks.cursor_visible, reference.cursor_visible) << what;
  EXPECT_EQ(blocks.line_break_pending, reference.line_break_pending) << what;
  EXPECT_EQ(blocks.strings, reference.strings) << what;
  EXPECT_EQ(blocks.position, reference.position) << what;
}

std::string every_byte_value() {
  std::string bytes;
  for (int code = 0; code < 256; ++code) bytes += char(code);
  return bytes;
}

struct input_case {
  std::string what;
  std::string input;
};

TEST(block_pass, mode_a_gives_what_the_per_byte_statements_give) {
  const input_case cases[] = {
      {"empty", ""},
      {"one byte", "A"},
      {"255 then 7", "\xff\x07"},
      {"every byte value, then one more", every_byte_value() + "x"},
      {"a random megabyte", random_bytes(1u << 20, 8)},
  };
  for (const input_case& c : cases) expect_same_as_reference('A', c.input, c.what);
}

// Gives the last `length` digits of the value's 8-digit binary text: bits_of(5, 3) is "101" and
// bits_of(255) is "11111111".
std::string bits_of(int value, int length = 8) { return std::bitset<8>(std::uint64_t(value)).to_string().substr(8 - length); }

TEST(block_pass, mode_b_gives_what_the_per_group_statements_give) {
  std::vector<input_case> cases = {
      {"empty", ""},
      {"one group", "01000001"},
      {"255 then 7", bits_of(255) + bits_of(7)},
      {"a random megabyte", base2_of(random_bytes(1u << 17, 9))},
  };
  // Two whole groups, 255 then 0 and 0 then 255, each followed by the first r digits of "1011001"
  // as a short last group; r = 0 adds none, giving 16 cases.
  for (const std::string& before : {bits_of(255) + bits_of(0), bits_of(0) + bits_of(255)}) {
    for (int r = 0; r <= 7; ++r) {
      cases.push_back({"groups of ones and zeros, then " + std::to_string(r), before + std::string("1011001").substr(0, r)});
    }
  }
  for (const input_case& c : cases) expect_same_as_reference('B', c.input, c.what);
}

// The group before the last goes through the blocks, the last one through the steps.
TEST(block_pass, every_whole_group_gives_the_byte_of_the_nibble_table_steps) {
  std::string groups;
  // 256 groups cover every byte value. The extra 0x5a group goes last, so all 256 are groups
  // before the last.
  for (int value = 0; value < 256; ++value) groups += bits_of(value);
  expect_same_as_reference('B', groups + bits_of(0x5a), "every group, then one more");
  const pass_result blocks = run_pass(block_base2_to_ascii, 'B', groups + bits_of(0x5a));
  // Beyond agreeing with the reference, the output must be exactly bytes 0 to 255 followed by
  // 0x5a.
  EXPECT_EQ(blocks.file, every_byte_value() + "\x5a");
}

TEST(block_pass, every_short_last_group_gives_the_byte_of_the_nibble_table_steps) {
  // Every short group of 1 to 7 digits with every value: 2 + 4 + ... + 128 = 254 cases.
  for (int length = 1; length <= 7; ++length) {
    for (int value = 0; value < (1 << length); ++value) {
      const std::string short_group = bits_of(value, length);
      // A whole group of ones comes first, so the short group is the last group.
      expect_same_as_reference('B', bits_of(255) + short_group, short_group);
    }
  }
}

// The page as frames take it: a helper plays the housekeeping thread, taking the page
// each time the pass has written its display after the latest frame, then the next frame.
struct sampled_display {
  // Rows 12, 14 and 16 of the page.
  std::string number_row, value_row, last_row;
};

std::vector<sampled_display> sample_pass(pass_routine pass, char mode, std::string_view input, int samples) {
  const test_support::temporary_folder folder;
  std::vector<sampled_display> taken;
  {
    rt::testing::run_fixture fixture;
    fixture.run.files.directory = folder.path().string();
    bitfile_program program;
    program.start();
    program.menu_key = std::string(1, mode);
    program.file_data = input;
    program.new_name = "out";
    program.open_new_file();
    // Resets the counter to no_display_yet so no frame matches before the pass has shown its first
    // display.
    program.display_shown_at.store(no_display_yet);
    std::atomic<bool> pass_ended{false};
    std::thread frames([&] {
      const auto row = [&](int number) {
        std::string text;
        for (int column = 1; column <= 80; ++column) {
          text += char(fixture.run.screen.characters[rt::screen_state::cell_index(number, column)].load(std::memory_order_relaxed));
        }
        return text;
      };
      rt::run_signals& signals = fixture.run.signals;
      // Sampling stops after `samples` pages or once the pass has returned.
      while (int(taken.size()) < samples && !pass_ended.load()) {
        // A page is taken only when display_shown_at equals frames_taken; until then the thread
        // yields.
        if (program.display_shown_at.load(std::memory_order_acquire) != signals.frames_taken.load()) {
          std::this_thread::yield();
          continue;
        }
        // The rows are read, then an acquire fence and a second check follow. If the counter moved
        // while reading, the page may mix two displays and is dropped.
        sampled_display page{row(12), row(14), row(16)};
        std::atomic_thread_fence(std::memory_order_acquire);
        if (program.display_shown_at.load(std::memory_order_relaxed) == signals.frames_taken.load()) {
          taken.push_back(page);
        }
        // frames_taken advances whether or not the page was kept, as a frame would.
        signals.frames_taken.fetch_add(1);
      }
    });
    // The pass runs on this thread while the helper thread samples it.
    EXPECT_EQ(pass(program), section::restart);
    // Set after the pass returns so the helper stops even with fewer than `samples` pages.
    pass_ended.store(true);
    frames.join();
  }
  return taken;
}

// Checks that the row starts with the label and parses the number after it. std::stoi skips the
// leading space and stops at trailing blanks.
int number_after(const std::string& row, std::string_view label) {
  EXPECT_EQ(row.substr(0, label.size()), label);
  return std::stoi(row.substr(label.size()));
}

// Passes until a few pages were taken: a helper thread that the machine starves of time
// may take none during one pass.
void sample_passes(pass_routine pass, char mode, std::string_view input,
                   const std::function<void(const std::vector<sampled_display>&)>& check) {
  std::size_t taken = 0;
  // Up to 50 passes are run until at least 3 pages have been taken in total; each pass's pages are
  // checked as they come.
  for (int attempt = 0; attempt < 50 && taken < 3; ++attempt) {
    const auto pages = sample_pass(pass, mode, input, 20);
    check(pages);
    taken += pages.size();
  }
  EXPECT_GE(taken, 3u);
}

TEST(block_pass, a_page_taken_during_a_mode_a_pass_shows_one_bytes_display) {
  // 8 MiB of input so that one pass lasts across several frames.
  const std::string input = random_bytes(8u << 20, 10);
  sample_passes(block_ascii_to_base2, 'A', input, [&](const std::vector<sampled_display>& pages) {
    int previous = 0;
    for (const sampled_display& page : pages) {
      const int number = number_after(page.number_row, "  Byte Number: ");
      ASSERT_GE(number, 1);
      ASSERT_LE(number, int(input.size()));
      // previous starts at 0, so the first page needs only a number of 1 or more. Later pages must
      // show strictly larger numbers.
      EXPECT_GT(number, previous) << "each frame shows a later byte";
      previous = number;
      // Byte numbers count from 1, so byte n is input[n - 1].
      const auto byte = std::uint8_t(input[number - 1]);
      EXPECT_EQ(number_after(page.value_row, "Decimal Value: "), byte) << page.value_row;
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", byte);
      EXPECT_EQ(page.last_row, padded_row(std::string("    Hex Value: ") + hex)) << number;
    }
  });
}

TEST(block_pass, a_page_taken_during_a_mode_b_pass_shows_one_groups_display) {
  const std::string input = base2_of(random_bytes(2u << 20, 11));
  sample_passes(block_base2_to_ascii, 'B', input, [&](const std::vector<sampled_display>& pages) {
    for (const sampled_display& page : pages) {
      // A label with no number means no groups precede the shown one; otherwise the number counts
      // the groups before it.
      const int groups_before =
          page.number_row == padded_row("  Byte Number:") ? 0 : number_after(page.number_row, "  Byte Number: ");
      // With groups_before = 3, the shown group is digits 24 to 31.
      const std::string group = input.substr(8 * std::size_t(groups_before), 8);
      EXPECT_EQ(page.value_row, padded_row(" Binary Value: " + group)) << groups_before;
      EXPECT_EQ(page.last_row, padded_row("Decimal Value: " + std::to_string(std::bitset<8>(group).to_ulong())))
          << groups_before;
    }
  });
}

}  // namespace
}  // namespace bitfile::testing
