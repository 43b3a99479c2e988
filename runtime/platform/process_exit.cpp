/*
 * The first caller runs the hook, calls close_file and exits with 0; any later caller sleeps
 * forever.
 */
#include "process_exit.hpp"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace rt::platform {

void exiting_process::end_process_now() {
  if (ending_.test_and_set()) {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  if (before_exit_) before_exit_();
  close_file();
  std::exit(0);
}

}  // namespace rt::platform
