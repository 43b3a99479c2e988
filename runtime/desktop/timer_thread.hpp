#pragma once
// The timer thread: it serves timed events. Neither program arms any, so it only waits
// for the end of the run and then sets its stop_mask bit.

#include <thread>

#include "runtime/core/state/run.hpp"

namespace rt {

std::thread start_timer_thread(run_state& run);

}  // namespace rt
