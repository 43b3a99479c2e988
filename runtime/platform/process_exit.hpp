#pragma once
// The real end of the process: every open file closed, exit code 0.

#include <atomic>
#include <functional>

#include "../run.hpp"

namespace rt::platform {

class exiting_process final : public process_control {
 public:
  // `before_exit` runs on the ending thread first; the window uses it to hold the main
  // thread away from FreeGLUT and OpenGL while the process's exit handlers run.
  explicit exiting_process(std::function<void()> before_exit) : before_exit_(std::move(before_exit)) {}

  // The first caller ends the process; a thread that calls it at the same moment (a
  // critical error during the shutdown) waits for that end.
  [[noreturn]] void end_process_now() override;

 private:
  std::function<void()> before_exit_;
  std::atomic_flag ending_;
};

}  // namespace rt::platform
