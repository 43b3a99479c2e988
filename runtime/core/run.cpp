/*
 * Starts the program thread of a run, parks it, and lets the runtime's waits run the per-statement
 * check. A run ends when request_exit sets exit_requested and wakes any wait, and the program
 * thread then unwinds by run_ending.
 */
#include "run.hpp"

#include <atomic>
#include <new>

namespace rt {

void set_active_run(run_state* run) { detail::active_run_pointer.store(run); }

std::thread start_program_thread(run_state& run, main_routine routine) {
  return std::thread([&run, routine = std::move(routine)] {
    try {
      try {
        routine();
      } catch (const std::bad_alloc&) {
        out_of_memory_error();
      }
    } catch (const run_ending&) {
    }
    run.words.stop_mask.fetch_or(program_thread_stopped);
  });
}

void check_during_wait() {
  if (active_run().words.event_pending.load(std::memory_order_acquire)) end_of_line_check(0);
}

bool run_is_ending() { return active_run().words.exit_requested.load(); }

void halt_program_thread() {
  run_state& run = active_run();
  for (;;) {
    // This is noted before exit_requested is tested, so an exit requested between the test and the
    // sleep still wakes a virtual clock.
    run.clock->note_waiting_for_outside();
    if (run.words.exit_requested.load()) throw run_ending{};
    run.clock->sleep_ms(9);
  }
}

void request_exit(run_state& run) {
  run.words.exit_requested.store(true);
  run.words.exit_requested.notify_all();
  run.words.event_pending.store(true, std::memory_order_release);
  run.clock->wake();
}

}  // namespace rt
