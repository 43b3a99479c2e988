#pragma once
// A run: the state of one program's run on the screen runtime, the active run that the
// statement layer acts on, and the events from outside that lead to the run's end.
//
// All state of the runtime lives in one run_state, made of the state headers' parts; the
// core functions of those headers take their part explicitly. The statement layer (the
// operations the programs call: screen, files, timing, key reads, line input, errors,
// the check after every statement) acts on the active run, which the start-up (or a
// test) makes active before the program thread starts.

#include <atomic>
#include <cstdint>
#include <functional>

#include "clock.hpp"
#include "error_numbers.hpp"
#include "file_table.hpp"
#include "host.hpp"
#include "keyboard_buffer.hpp"
#include "pacing.hpp"
#include "page.hpp"
#include "run_signals.hpp"

namespace rt {

struct run_state {
  run_signals signals;
  screen_state screen;
  keyboard_buffer keyboard;
  file_table files;
  handler_state handler = handler_state::disarmed;
  rate_state rate;
  rt::host* host = nullptr;  // wired before the program thread starts
  // Runs on the program thread after each block of a loop that a program runs in blocks,
  // with the count of blocks done in that loop, before the block's display and check: a
  // test acts there at the block it chooses, as a key or the close button could. Set
  // before the loop starts; empty = nothing.
  std::function<void(std::int64_t blocks_done)> after_block;
  // The same while a string's room is made present (reserve_string): after each piece that
  // the program thread made present itself, with the count of those pieces, before the
  // check that follows it.
  std::function<void(std::int64_t pieces_done)> after_populate_piece;

  runtime_clock& clock() const { return host->clock(); }
};

namespace detail {
inline std::atomic<run_state*> active_run_pointer{nullptr};
}

// The active run; the statement layer acts on it. Inline, as every statement asks for it.
inline run_state& active_run() { return *detail::active_run_pointer.load(std::memory_order_relaxed); }
void set_active_run(run_state* run);

// True while an error of the current statement is pending: every operation that can fail
// then does nothing.
inline bool error_pending() {
  return active_run().signals.error_code.load(std::memory_order_relaxed) != 0;
}

// Thrown to stop the program thread when the run is ending; only the program thread's
// top catches it.
struct run_ending {};

// How a run ends, and the events from outside that lead there. Every thread changes the
// run's signals through these alone; the program ending itself is end_program
// (statement_check.hpp).
//
// A key press from the keyboard, into the keyboard buffer; false when the buffer was full
// and the press is lost.
bool deliver_key(run_state& run, key_text key);
// Pause: the program holds at its next statement until resume_program.
void pause_program(run_state& run);
void resume_program(run_state& run);
bool program_paused(const run_state& run);
// The window's close button, and Ctrl+Break, which ends the program as its quit key does.
void press_close_button(run_state& run);
void press_ctrl_break(run_state& run);
// True once the program, the close button or Ctrl+Break asked for the end, or it is under
// way.
bool end_requested(const run_state& run);
// Sets exit_requested and wakes every thread wherever it waits.
void request_exit(run_state& run);
// One step of the shutdown by the thread that carries it out: once the end was asked for,
// every thread is asked to stop. True once the threads of `threads` (stop_mask bits) have
// stopped; the caller then closes the files and ends the process.
bool advance_shutdown(run_state& run, int threads);

}  // namespace rt
