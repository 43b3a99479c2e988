/*
 * Sleeps on the run's clock in timer_poll_ms steps until exit is requested, then sets
 * timer_thread_stopped.
 */
#include "timer_thread.hpp"

namespace rt {

std::thread start_timer_thread(run_state& run, runtime_clock& clock) {
  return std::thread([&run, &clock] {
    while (!run.words.exit_requested.load()) clock.sleep_ms(timer_poll_ms);
    run.words.stop_mask.fetch_or(timer_thread_stopped);
  });
}

}  // namespace rt
