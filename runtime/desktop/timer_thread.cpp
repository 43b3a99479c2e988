#include "timer_thread.hpp"

namespace rt {

// No program arms a timed event, so the thread has nothing to do but stop with the others;
// it sleeps until request_exit wakes it rather than polling.
std::thread start_timer_thread(run_state& run) {
  return std::thread([&run] {
    run.signals.exit_requested.wait(false);
    run.signals.stop_mask.fetch_or(timer_thread_stopped);
  });
}

}  // namespace rt
