#pragma once
// Waits on an explicit clock: the cadence of a rate limit on its rate_state, and the wait
// until a time. Both sleep in steps of 9 ms and run `between_steps` after each step, so
// that the statement layer (timing.hpp) can pause or end the run while a program waits.

#include <functional>

#include "clock.hpp"

namespace rt {

struct rate_state {
  bool started = false;  // the first call only records the time
  double next_ms = 0;    // when the next call may return
};

using wait_step = std::function<void()>;

// Sleeps until the clock reads `end_ms`.
void wait_until(runtime_clock& clock, double end_ms, const wait_step& between_steps);
// Makes successive calls at least `period_ms` apart, keeping the cadence unless a call is
// more than 16 ms late, when it starts again from the present.
void keep_rate(rate_state& rate, runtime_clock& clock, double period_ms, const wait_step& between_steps);

}  // namespace rt
