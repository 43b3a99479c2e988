#pragma once
// The timer thread: it serves timed events. Neither program arms any, so it only waits
// for the end of the run and then sets its stop_mask bit.

#include <thread>

#include "run.hpp"

namespace rt {

// How often it looks for the end of the run; the shutdown waits for it at most this long.
inline constexpr double timer_poll_ms = 50;

std::thread start_timer_thread(run_state& run, runtime_clock& clock);

}  // namespace rt
