#include "timing.hpp"

#include <algorithm>

#include "statement_check.hpp"

namespace rt {

namespace {

constexpr double wait_step_ms = 9;
constexpr double longest_rate_period_ms = 60'000;
// A call later than this past its time starts the cadence again instead of catching up.
constexpr double rate_late_ms = 16;
constexpr double longest_delay_seconds = 2'147'483.647;

// Sleeps until the clock reads `end_ms`, in short steps so that the per-statement check
// can pause or end the run meanwhile.
void wait_until(double end_ms) {
  runtime_clock& clock = active_run().clock();
  for (double left = end_ms - clock.now_ms(); left > 0; left = end_ms - clock.now_ms()) {
    clock.sleep_ms(std::min(left, wait_step_ms));
    check_during_wait();
  }
}

}  // namespace

void limit_rate(double calls_per_second) {
  if (error_pending()) return;
  // Written so that a NaN fails too.
  const double period_ms = 1000 / calls_per_second;
  if (!(calls_per_second > 0 && period_ms <= longest_rate_period_ms)) {
    return raise_error(illegal_function_call);
  }
  rate_state& rate = active_run().rate;
  const double now_ms = active_run().clock().now_ms();
  if (!rate.started || now_ms > rate.next_ms + rate_late_ms) {
    rate.started = true;
    rate.next_ms = now_ms + period_ms;
    return;
  }
  wait_until(rate.next_ms);
  rate.next_ms += period_ms;
}

void delay_seconds(double seconds) {
  if (error_pending()) return;
  if (!(seconds >= 0 && seconds <= longest_delay_seconds)) return raise_error(illegal_function_call);
  wait_until(active_run().clock().now_ms() + seconds * 1000);
}

}  // namespace rt
