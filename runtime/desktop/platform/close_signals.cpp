#include "close_signals.hpp"

#include <signal.h>

namespace rt::platform {

namespace {

// A signal handler may only store to a lock-free atomic: the housekeeping thread does the
// rest at its next pass, as it does for the close button.
static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<bool>* signalled_close_request = nullptr;

void on_close_signal(int) { signalled_close_request->store(true); }

}  // namespace

void close_on_signals(std::atomic<bool>& close_request) {
  signalled_close_request = &close_request;
  struct sigaction action {};
  action.sa_handler = on_close_signal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

}  // namespace rt::platform
