/*
 * Ignores SIGXFSZ, so writing past the limit fails rather than ending the process.
 */
#include "file_size_limit.hpp"

#include <signal.h>

namespace rt::platform {

void fail_writes_past_the_file_size_limit() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGXFSZ, &action, nullptr);
}

}  // namespace rt::platform
