// The headless harness end to end: a routine that prints, polls keys and writes a file,
// driven by keys as a user would.

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/core/statements/files.hpp"
#include "runtime/core/statements/key_reads.hpp"
#include "runtime/core/statements/line_input.hpp"
#include "runtime/core/statements/screen.hpp"
#include "runtime/core/statements/statement_check.hpp"
#include "runtime/core/statements/timing.hpp"
#include "runtime/harness/headless_run.hpp"
#include "tests/support/temporary_folder.hpp"

namespace {

namespace fs = std::filesystem;

// Asks for a name, then writes every key polled until Enter into that file.
void echo_keys_to_file() {
  rt::locate_cursor(2, 1, true);
  rt::print_string("Name: ");
  rt::program_string name;
  rt::input_fields(name, rt::input_form::whole_line);
  // input_fields returns early when the window is closed. Halting here stops the routine, so the
  // second test sees nothing printed after the input.
  if (rt::run_is_ending()) rt::halt_program_thread();
  rt::open_file(name, 1);
  rt::end_statement();
  rt::program_string keys;
  for (;;) {
    // Paces each pass of the polling loop.
    rt::limit_rate(25);
    const rt::program_string key = rt::read_key_nowait();
    // Enter ends the loop and is not written. The text of every other key, one or two bytes, is
    // appended.
    if (key == "\r") break;
    keys += key;
    rt::end_statement();
  }
  // F1 arrives as the two-byte text 0, 59, so typing a, b and then F1 writes the four bytes
  // "ab\0;".
  rt::put_block_to_file(1, keys);
  rt::close_file();
  // input_fields leaves the cursor right after the echo, so "done" continues row 2 after the typed
  // name.
  rt::print_string("done", rt::line_end::newline);
  rt::end_program();
}

class HarnessTest : public ::testing::Test {
 protected:
  test_support::temporary_folder folder;
  // Declared after folder, so it is initialised from a folder that already exists.
  const fs::path& directory = folder.path();
};

TEST_F(HarnessTest, KeysDriveTheRoutineToItsFile) {
  rt::harness::headless_run run(echo_keys_to_file, directory);
  ASSERT_TRUE(run.wait_idle()) << run.screen_dump();
  EXPECT_EQ(run.row_text(2).substr(0, 6), "Name: ");
  EXPECT_TRUE(run.state().screen.cursor_visible.load());

  run.type("out.txt\r");
  ASSERT_TRUE(run.wait_idle()) << run.screen_dump();
  EXPECT_EQ(run.row_text(2).substr(0, 13), "Name: out.txt");
  // The typed line named the file, so one file is open once Enter is taken.
  EXPECT_EQ(run.state().files.open_count(), 1);

  run.type("ab");
  run.press(rt::special_key::f1);
  run.type("\r");
  ASSERT_TRUE(run.wait_idle()) << run.screen_dump();
  EXPECT_TRUE(run.ended());
  EXPECT_EQ(run.row_text(2).substr(0, 17), "Name: out.txtdone");
  EXPECT_EQ(run.state().files.open_count(), 0);

  EXPECT_EQ(test_support::read_file(directory / "out.txt"), std::string("ab\0;", 4));
}

TEST_F(HarnessTest, CloseButtonEndsTheRunInsideALineInputAndClosesFiles) {
  rt::harness::headless_run run(
      [] {
        rt::open_file("kept.txt", 1);
        rt::program_string name;
        rt::input_fields(name, rt::input_form::whole_line);
        if (rt::run_is_ending()) rt::halt_program_thread();
        rt::print_string("not reached");
      },
      directory);
  ASSERT_TRUE(run.wait_idle()) << run.screen_dump();
  run.type("abc");
  ASSERT_TRUE(run.wait_idle());
  // Closing while input_fields waits ends the run. The run closes the open file even though the
  // routine never closed it, and the file stays on disk.
  run.close();
  EXPECT_TRUE(run.ended());
  EXPECT_EQ(run.state().files.open_count(), 0);
  EXPECT_EQ(run.row_text(1).find("not reached"), std::string::npos);
  EXPECT_TRUE(fs::exists(directory / "kept.txt"));
}

}  // namespace
