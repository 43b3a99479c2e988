#pragma once
// The program's window (FreeGLUT on X11) and the main thread's event loop: the redraw of
// the newest frame, the keys typed, Pause, Ctrl+Break and the close button.
//
// The main thread makes every FreeGLUT, OpenGL and window X call; nothing else here may be
// called from another thread but hold_for_exit.

#include <memory>

#include "frames.hpp"
#include "runtime/core/state/run.hpp"

namespace rt {

inline constexpr int first_window_width = 1024;
inline constexpr int first_window_height = 552;
inline constexpr const char* window_title = "Untitled";
inline constexpr unsigned redraw_interval_ms = 8;

struct window_state;

class program_window {
 public:
  // Made on the thread that will run the event loop.
  program_window(run_state& run, frame_ring& ring);
  ~program_window();
  program_window(const program_window&) = delete;
  program_window& operator=(const program_window&) = delete;

  // Creates the window and runs the event loop until the process ends.
  [[noreturn]] void run_event_loop();
  // From the thread that ends the process: holds the main thread away from FreeGLUT and
  // OpenGL before the exit handlers run. Waits five seconds at most; false when the main
  // thread did not stop by then.
  bool hold_for_exit();

 private:
  std::unique_ptr<window_state> state_;
};

}  // namespace rt
