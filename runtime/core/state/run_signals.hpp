#pragma once
// The run's signals: the words that its four threads share. They are polled with short
// sleeps; there are no locks. Each is an atomic, since plain words read on one thread and
// written on another are data races in C++. run.hpp names the ways they change.

#include <atomic>
#include <cstdint>

namespace rt {

// Bits of stop_mask: each thread sets its own once it has stopped.
inline constexpr int program_thread_stopped = 1;
inline constexpr int timer_thread_stopped = 2;
inline constexpr int all_threads_stopped = program_thread_stopped | timer_thread_stopped;

// The handshake through which a change of screen mode pauses the production of frames:
// the program thread requests, the frame producer grants once its frame is done, and the
// program thread frees it after the change.
enum display_lock_state : int { display_free, display_requested, display_granted };

struct run_signals {
  std::atomic<int> error_code{0};           // pending error number, 0 = none
  std::atomic<bool> event_pending{false};   // the program thread runs end_of_line_check
  std::atomic<bool> program_finished{false};// the program ended itself (quit, No in a box)
  std::atomic<bool> close_request{false};   // the window's close button was pressed
  std::atomic<bool> exit_requested{false};  // every thread must stop now
  std::atomic<bool> program_suspended{false};  // Pause: hold at the next statement
  std::atomic<int> stop_mask{0};            // program_thread_stopped | timer_thread_stopped
  std::atomic<display_lock_state> display_lock{display_free};
  // True while a housekeeping thread produces frames and so must grant display_lock;
  // a headless run has none and a mode change then goes ahead at once.
  std::atomic<bool> frames_produced{false};
  // Bumped by the housekeeping thread after each of its frame passes, whether or not the
  // page had changed: a display that a program rewrites faster than frames are taken
  // need only be written once after each bump, since a frame is all that shows it.
  std::atomic<std::uint64_t> frames_taken{0};
};

}  // namespace rt
