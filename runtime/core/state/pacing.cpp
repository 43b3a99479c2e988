#include "pacing.hpp"

#include <algorithm>

namespace rt {

namespace {

constexpr double wait_step_ms = 9;
// A call later than this past its time starts the cadence again instead of catching up.
constexpr double rate_late_ms = 16;

}  // namespace

void wait_until(runtime_clock& clock, double end_ms, const wait_step& between_steps) {
  for (double left = end_ms - clock.now_ms(); left > 0; left = end_ms - clock.now_ms()) {
    clock.sleep_ms(std::min(left, wait_step_ms));
    between_steps();
  }
}

void keep_rate(rate_state& rate, runtime_clock& clock, double period_ms, const wait_step& between_steps) {
  const double now_ms = clock.now_ms();
  if (!rate.started || now_ms > rate.next_ms + rate_late_ms) {
    rate.started = true;
    rate.next_ms = now_ms + period_ms;
    return;
  }
  wait_until(clock, rate.next_ms, between_steps);
  rate.next_ms += period_ms;
}

}  // namespace rt
