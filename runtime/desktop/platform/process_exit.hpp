#pragma once
// The real end of the process: every open file closed, exit code 0; and the end after the
// display was lost, exit code 1.

#include <atomic>
#include <functional>
#include <string_view>

#include "runtime/core/state/run.hpp"

namespace rt::platform {

class exiting_process {
 public:
  // `before_exit` runs on the ending thread first; the window uses it to hold the main
  // thread away from FreeGLUT and OpenGL while the process's exit handlers run. False
  // from it: the main thread did not stop, and the process ends without exit handlers.
  exiting_process(run_state& run, std::function<bool()> before_exit)
      : run_(run), before_exit_(std::move(before_exit)) {}

  // The first caller ends the process; a thread that calls it at the same moment (a
  // critical error during the shutdown) waits for that end. After a lost display the
  // exit code is 1, and the process ends as end_for_lost_display says.
  [[noreturn]] void end_process_now();

  // The display is gone, from whichever thread's connection found it so. One line on
  // standard error names it; the run ends as on the close button (the program thread
  // stops after its statement, so a pass leaves its output empty) and the process ends
  // with exit code 1 by _exit: exit() would run destructors of what threads still running
  // use. Every file is closed by then: by the shutdown, or with every other descriptor by
  // _exit, as the runtime holds no written bytes of its own.
  [[noreturn]] void end_for_lost_display(std::string_view display_name);

 private:
  run_state& run_;
  std::function<bool()> before_exit_;
  std::atomic_flag ending_;
  std::atomic<bool> display_lost_{false};
};

}  // namespace rt::platform
