/*
 * Checks the arguments of the two waits and passes them to the pacing functions on the active
 * run's clock, with check_during_wait run between the wait's steps.
 */
#include "timing.hpp"

#include "errors.hpp"
#include "runtime/core/state/pacing.hpp"
#include "statement_check.hpp"

namespace rt {

namespace {

constexpr double longest_rate_period_ms = 60'000;
constexpr double longest_delay_seconds = 2'147'483.647;

}  // namespace

void limit_rate(double calls_per_second) {
  if (error_pending()) return;
  // Written so that a NaN fails too.
  const double period_ms = 1000 / calls_per_second;
  // For example, 25 calls a second gives 40 ms; 0.01 gives 100,000 ms and is refused.
  if (!(calls_per_second > 0 && period_ms <= longest_rate_period_ms)) {
    return raise_error(illegal_function_call);
  }
  run_state& run = active_run();
  keep_rate(run.rate, run.clock(), period_ms, check_during_wait);
}

void delay_seconds(double seconds) {
  if (error_pending()) return;
  if (!(seconds >= 0 && seconds <= longest_delay_seconds)) return raise_error(illegal_function_call);
  runtime_clock& clock = active_run().clock();
  // The end is an absolute clock reading in milliseconds.
  wait_until(clock, clock.now_ms() + seconds * 1000, check_during_wait);
}

}  // namespace rt
