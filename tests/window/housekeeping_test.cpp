// The housekeeping thread: when it makes frames, the blink phase, the display_lock, the
// lock keys and the shutdown; pass by pass, and once as a real thread beside a program.

#include "runtime/desktop/housekeeping.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "runtime/core/statements/screen.hpp"
#include "runtime/core/statements/statement_check.hpp"
#include "runtime/core/statements/timing.hpp"
#include "runtime/desktop/timer_thread.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/run_fixture.hpp"

namespace rt {
namespace {

using test_support::PrintTo;

class housekeeping_test : public ::testing::Test, protected testing::run_fixture {
 protected:
  // Passes until `count` frame passes have run.
  void frame_passes(int count) {
    for (int i = 0; i < count * housekeeping::passes_per_frame; ++i) ASSERT_TRUE(keeper.pass());
  }
  // The newest frame's slot, as a redraw finds it; -1 before the first.
  int newest() { return ring.newest_for_redraw(); }

  std::uint8_t lock_keys_now() override {
    ++lock_key_reads;
    return lock_key_state;
  }

  int lock_key_reads = 0;
  std::uint8_t lock_key_state = num_lock_on;
  frame_ring ring;
  housekeeping keeper{run, ring};
};

TEST_F(housekeeping_test, makes_the_first_frame_on_the_second_pass) {
  ASSERT_TRUE(keeper.pass());
  EXPECT_EQ(newest(), -1);
  ASSERT_TRUE(keeper.pass());
  EXPECT_GE(newest(), 0);
  EXPECT_EQ(ring.frame_at(newest()).height, 400);
}

TEST_F(housekeeping_test, makes_no_frame_while_nothing_changes) {
  frame_passes(1);
  const int first = newest();
  frame_passes(3 * housekeeping::frame_passes_per_blink);  // blink phases too: nothing blinks
  EXPECT_EQ(newest(), first);
}

TEST_F(housekeeping_test, makes_a_frame_after_each_change_of_page_cursor_or_mode) {
  frame_passes(1);
  int last = newest();
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"print", [] { print_string("A"); }},
      {"locate", [] { locate_cursor(5, 5); }},
      {"show the cursor", [] { locate_cursor(5, 5, true); }},
      {"mode", [] { set_screen_mode(picture_screen); }},
      {"set pixel", [] { set_pixel(10, 10, 14); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    change();
    frame_passes(1);
    EXPECT_NE(newest(), last);
    last = newest();
  }
  EXPECT_EQ(ring.frame_at(last).height, 480);
}

TEST_F(housekeeping_test, blinking_cell_makes_a_frame_at_each_change_of_phase_only) {
  set_color(16 + 14, 1);
  print_string("B");
  frame_passes(1);
  int phase_changes = 0;
  for (int i = 0; i < 3 * housekeeping::frame_passes_per_blink; ++i) {
    const bool phase = keeper.blink_on();
    const int before = newest();
    frame_passes(1);
    const bool changed = keeper.blink_on() != phase;
    phase_changes += changed;
    EXPECT_EQ(newest() != before, changed) << "frame pass " << i;
  }
  EXPECT_EQ(phase_changes, 3);
}

// A page that stops changing makes no frame; were frames_taken to count frames, a program
// that writes its display only after the count moves would never write it again.
TEST_F(housekeeping_test, counts_every_frame_pass_as_a_frame_taken_whether_or_not_it_made_one) {
  ASSERT_TRUE(keeper.pass());
  EXPECT_EQ(run.signals.frames_taken.load(), 0u);
  frame_passes(1);
  const int first = newest();
  EXPECT_EQ(run.signals.frames_taken.load(), 1u);
  frame_passes(2);
  EXPECT_EQ(newest(), first);
  EXPECT_EQ(run.signals.frames_taken.load(), 3u);
  run.signals.display_lock.store(display_requested);
  frame_passes(1);
  EXPECT_EQ(run.signals.frames_taken.load(), 4u);
}

TEST_F(housekeeping_test, grants_the_display_lock_and_makes_no_frame_while_it_is_held) {
  frame_passes(1);
  const int before = newest();
  run.signals.display_lock.store(display_requested);
  ASSERT_TRUE(keeper.pass());
  EXPECT_EQ(run.signals.display_lock.load(), display_granted);
  print_string("changed while the lock is held");
  frame_passes(2);
  EXPECT_EQ(newest(), before);
  run.signals.display_lock.store(display_free);
  frame_passes(1);
  EXPECT_NE(newest(), before);
}

TEST_F(housekeeping_test, reads_the_lock_keys_at_start_and_every_change_of_blink_phase) {
  EXPECT_EQ(lock_key_reads, 1);
  EXPECT_EQ(keeper.lock_keys(), num_lock_on);
  lock_key_state = caps_lock_on | scroll_lock_on;
  frame_passes(housekeeping::frame_passes_per_blink);
  EXPECT_EQ(lock_key_reads, 2);
  EXPECT_EQ(keeper.lock_keys(), caps_lock_on | scroll_lock_on);
}

// The two requests that start the shutdown.
struct end_request {
  const char* name;
  std::atomic<bool> run_signals::*word;
};

class housekeeping_shutdown_test : public housekeeping_test,
                                   public ::testing::WithParamInterface<end_request> {};

TEST_P(housekeeping_shutdown_test, asks_every_thread_to_stop_then_closes_the_files_and_ends) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("housekeeping_test_" + std::to_string(getpid()));
  open_file(file.string(), 1);
  ASSERT_EQ(run.files.open_count(), 1);

  (run.signals.*GetParam().word).store(true);
  ASSERT_TRUE(keeper.pass());
  EXPECT_TRUE(run.signals.exit_requested.load());
  EXPECT_TRUE(run.signals.event_pending.load());

  // Not before both the program thread and the timer thread have stopped.
  run.signals.stop_mask.store(program_thread_stopped);
  ASSERT_TRUE(keeper.pass());
  EXPECT_FALSE(process_ended);
  EXPECT_EQ(run.files.open_count(), 1);

  run.signals.stop_mask.store(all_threads_stopped);
  EXPECT_FALSE(keeper.pass());
  EXPECT_TRUE(process_ended);
  EXPECT_EQ(run.files.open_count(), 0);
  EXPECT_FALSE(keeper.pass());
  std::filesystem::remove(file);
}

INSTANTIATE_TEST_SUITE_P(requests, housekeeping_shutdown_test,
                         ::testing::Values(end_request{"close_request", &run_signals::close_request},
                                           end_request{"program_finished", &run_signals::program_finished}),
                         test_support::case_name{});

// The threads of a real run but the window: a program that switches screens and prints
// without end, the timer thread and the housekeeping thread, until the close button.
TEST_F(housekeeping_test, runs_beside_a_program_and_ends_the_run_when_asked) {
  real_clock real;
  use_clock(real);
  std::atomic<int> switches{0};
  std::thread program = start_program_thread(run, [&switches] {
    for (int i = 0;; ++i) {
      set_screen_mode(i % 2 == 0 ? picture_screen : text_screen);
      switches.fetch_add(1);
      end_statement();
      print_string("switching", line_end::newline);
      end_statement();
      delay_seconds(0.005);
      end_statement();
    }
  });
  std::thread timer = start_timer_thread(run);
  std::thread housekeeper = start_housekeeping_thread(keeper, real);
  // Switches each granted by the housekeeping thread, with frames taken between them.
  const bool ran_together = test_support::eventually(
      [&] { return switches.load() >= 10 && run.signals.frames_taken.load() >= 10; }, std::chrono::minutes(1));
  press_close_button(run);
  housekeeper.join();
  program.join();
  timer.join();
  EXPECT_TRUE(ran_together) << switches.load() << " switches, " << run.signals.frames_taken.load() << " frames taken";
  EXPECT_TRUE(process_ended);
  EXPECT_EQ(run.signals.stop_mask.load(), all_threads_stopped);
  EXPECT_FALSE(run.signals.frames_produced.load());
  EXPECT_GE(newest(), 0);
}

}  // namespace
}  // namespace rt
