#include "process_exit.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "runtime/core/statements/files.hpp"

namespace rt::platform {

namespace {

constexpr int display_lost_exit_code = 1;
// How long the end after a lost display waits for the program thread's statement to end.
constexpr auto longest_statement = std::chrono::seconds(10);

[[noreturn]] void wait_for_the_end() {
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace

void exiting_process::end_process_now() {
  if (ending_.test_and_set()) wait_for_the_end();
  if (display_lost_.load()) {
    close_file();
    _exit(display_lost_exit_code);
  }
  const bool main_thread_held = !before_exit_ || before_exit_();
  close_file();
  // exit()'s handlers would tear down the window library's state under a main thread that
  // is still inside it, and that library then ends the process with exit code 1. Nothing
  // of the run needs them: its files are closed and it holds no written bytes of its own.
  if (!main_thread_held) {
    std::fflush(nullptr);
    _exit(0);
  }
  std::exit(0);
}

void exiting_process::end_for_lost_display(std::string_view display_name) {
  // A second connection lost as well: the first one's end is under way.
  if (display_lost_.exchange(true)) wait_for_the_end();
  char line[256];
  const int length = std::snprintf(line, sizeof line, "%s: lost the X display %.*s; the run ends\n",
                                   program_invocation_short_name, int(display_name.size()),
                                   display_name.data());
  if (write(STDERR_FILENO, line, std::size_t(std::clamp(length, 0, int(sizeof line) - 1))) < 0) {
    // Nowhere left to say it.
  }
  request_exit(run_);
  // Once the program thread has stopped after its statement, the process ends here, or in
  // end_process_now when the housekeeping thread's shutdown comes first. This thread may
  // be the housekeeping thread itself, so it waits for no more.
  const auto deadline = std::chrono::steady_clock::now() + longest_statement;
  while ((run_.signals.stop_mask.load() & program_thread_stopped) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  _exit(display_lost_exit_code);
}

}  // namespace rt::platform
