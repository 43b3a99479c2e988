/*
 * Carries out the outside events by writing the run's atomic signals, and calls the clock's wake
 * wherever a waiting thread must notice the change.
 */
#include "run.hpp"

namespace rt {

void set_active_run(run_state* run) { detail::active_run_pointer.store(run); }

bool deliver_key(run_state& run, key_text key) {
  const bool kept = run.keyboard.push(key);
  run.clock().wake();
  return kept;
}

void pause_program(run_state& run) {
  run.signals.program_suspended.store(true);
  // The release store makes program_suspended visible to a thread that sees event_pending set.
  run.signals.event_pending.store(true, std::memory_order_release);
  run.clock().wake();
}

void resume_program(run_state& run) {
  run.signals.program_suspended.store(false);
  run.clock().wake();
}

bool program_paused(const run_state& run) { return run.signals.program_suspended.load(); }

void press_close_button(run_state& run) { run.signals.close_request.store(true); }

void press_ctrl_break(run_state& run) { run.signals.program_finished.store(true); }

bool end_requested(const run_state& run) {
  const run_signals& signals = run.signals;
  return signals.program_finished.load() || signals.close_request.load() || signals.exit_requested.load();
}

void request_exit(run_state& run) {
  run.signals.exit_requested.store(true);
  // notify_all rouses threads that wait on exit_requested itself, beside the clock's wake.
  run.signals.exit_requested.notify_all();
  run.signals.event_pending.store(true, std::memory_order_release);
  run.clock().wake();
}

bool advance_shutdown(run_state& run, int threads) {
  run_signals& signals = run.signals;
  // Only the first call after a close or a finish requests the exit; later calls only read
  // stop_mask. With threads 3 and a mask of 1, the result stays false until the timer thread sets
  // bit 2.
  if (!signals.exit_requested.load() && (signals.close_request.load() || signals.program_finished.load())) {
    request_exit(run);
  }
  return (signals.stop_mask.load() & threads) == threads;
}

}  // namespace rt
