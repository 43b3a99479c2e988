/*
 * Runs the program routine on its own thread and carries out the check after statements.
 * end_of_line_check clears event_pending, hands a pending error on, waits out Pause, then throws
 * run_ending to unwind the thread. Each parking loop reports waiting to the clock before every 9
 * ms sleep.
 */
#include "statement_check.hpp"

#include <new>

#include "errors.hpp"

namespace rt {

namespace {

constexpr double wait_step_ms = 9;

// Holds the program thread while Pause is in force; a key other than Pause (taken by the
// window) or the end of the run releases it.
void wait_while_suspended(run_state& run) {
  for (;;) {
    run.clock().note_waiting_for_outside();
    if (!program_paused(run) || run.signals.exit_requested.load()) break;
    run.clock().sleep_ms(wait_step_ms);
  }
  run.clock().wake();
}

}  // namespace

std::thread start_program_thread(run_state& run, main_routine routine) {
  return std::thread([&run, routine = std::move(routine)] {
    try {
      // Nested so that a run_ending thrown from inside the bad_alloc handler is still caught by
      // the outer try.
      try {
        routine();
      } catch (const std::bad_alloc&) {
        out_of_memory_error();
      }
    } catch (const run_ending&) {
    }
    run.signals.stop_mask.fetch_or(program_thread_stopped);
  });
}

void end_of_line_check(int line) {
  run_state& run = active_run();
  // Cleared before the work, so an event raised during this check sets it again for the next
  // statement.
  run.signals.event_pending.store(false);
  // When the handler does not take the error, the program ends itself.
  if (run.signals.error_code.load() != 0 && !handle_pending_error(line)) end_program();
  wait_while_suspended(run);
  if (run.signals.exit_requested.load()) throw run_ending{};
}

void check_during_wait() {
  // A wait has no statement line, so 0 is passed.
  if (check_due()) end_of_line_check(0);
}

bool run_is_ending() { return active_run().signals.exit_requested.load(); }

void halt_program_thread() {
  run_state& run = active_run();
  for (;;) {
    run.clock().note_waiting_for_outside();
    if (run.signals.exit_requested.load()) throw run_ending{};
    run.clock().sleep_ms(wait_step_ms);
  }
}

void end_program() {
  active_run().signals.program_finished.store(true);
  halt_program_thread();
}

}  // namespace rt
