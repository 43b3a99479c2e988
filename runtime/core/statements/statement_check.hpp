#pragma once
// The program thread: its start, the check after every program statement, the waits that
// check holds the thread in (Pause, and the park after the program ended itself), and the
// program's own end.

#include <cstdint>
#include <functional>
#include <source_location>
#include <thread>

#include "runtime/core/state/run.hpp"

namespace rt {

using main_routine = std::function<void()>;
// Starts the program thread: it runs the routine until run_ending, turns running out of
// memory into the critical "Out of memory" box, and then sets its stop_mask bit.
std::thread start_program_thread(run_state& run, main_routine routine);

// The check after a statement while event_pending is set: hands a pending error on,
// holds while the program is paused, and stops the thread (throws run_ending) when the
// run is ending.
void end_of_line_check(int line);

// True when the check after the current statement has something to do: an error, Pause
// or the end of the run.
inline bool check_due() { return active_run().signals.event_pending.load(std::memory_order_acquire); }

// How many frame passes the housekeeping thread has made so far (run_signals.hpp); read
// with acquire, as the pass that bumped it is done with the page.
inline std::uint64_t frames_taken() { return active_run().signals.frames_taken.load(std::memory_order_acquire); }

// After each block of a loop that runs in blocks: the run's after_block hook, when one is
// set. A block is thousands of items, beside which this test costs nothing.
inline void note_block_done(std::int64_t blocks_done) {
  const auto& hook = active_run().after_block;
  if (hook) hook(blocks_done);
}

// After each piece of a string's room that the program thread made present: the run's
// after_populate_piece hook, when one is set.
inline void note_populate_piece(std::int64_t pieces_done) {
  const auto& hook = active_run().after_populate_piece;
  if (hook) hook(pieces_done);
}

// The end of every program statement: runs end_of_line_check when event_pending is set.
// A statement is numbered by its source line.
inline void end_statement(std::source_location where = std::source_location::current()) {
  if (check_due()) {
    end_of_line_check(int(where.line()));
  }
}
// Runs the check from inside a wait of the runtime (limit_rate, delay_seconds, read_chars).
void check_during_wait();

// True once every thread must stop; a program tests it when a line input returns.
bool run_is_ending();
// Parks the program thread until the run ends; never returns.
[[noreturn]] void halt_program_thread();
// The program ends itself (its quit key, No in the unhandled-error box): program_finished,
// then the program thread parks until the shutdown stops it.
[[noreturn]] void end_program();

}  // namespace rt
