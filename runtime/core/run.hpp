#pragma once
// A run: the state of one program's run on the screen runtime, the program thread that
// runs its main routine, the per-statement check and the ways a run ends.
//
// All state of the runtime lives in one run_state. The operations of the other headers
// act on the active run, which the start-up (or a test) makes active before the program
// thread starts.

#include <functional>
#include <memory>
#include <source_location>
#include <thread>

#include "clock.hpp"
#include "errors.hpp"
#include "files.hpp"
#include "keyboard_buffer.hpp"
#include "screen.hpp"
#include "shared_words.hpp"
#include "timing.hpp"

namespace rt {

// How the process ends: the real run calls exit(0); a test's run only records it.
class process_control {
 public:
  virtual ~process_control() = default;
  // Ends the process at once with exit code 0 (critical errors). A test's implementation
  // records it and returns; the caller then stops the program thread.
  virtual void end_process_now() = 0;
};

struct run_state {
  shared_words words;
  screen_state screen;
  keyboard_buffer keyboard;
  file_table files;
  handler_state handler = handler_state::disarmed;
  rate_state rate;
  runtime_clock* clock;
  message_boxes* boxes;
  process_control* process;
};

namespace detail {
inline std::atomic<run_state*> active_run_pointer{nullptr};
}

// The active run; the operations of every other header act on it. Inline, as every
// operation asks for it.
inline run_state& active_run() { return *detail::active_run_pointer.load(std::memory_order_relaxed); }
void set_active_run(run_state* run);

// True while an error of the current statement is pending: every operation that can fail
// then does nothing.
inline bool error_pending() {
  return active_run().words.error_code.load(std::memory_order_relaxed) != 0;
}

// Thrown to stop the program thread when the run is ending; only the program thread's
// top catches it.
struct run_ending {};

using main_routine = std::function<void()>;
// Starts the program thread: it runs the routine until run_ending, turns running out of
// memory into the critical "Out of memory" box, and then sets its stop_mask bit.
std::thread start_program_thread(run_state& run, main_routine routine);

// The end of every program statement: runs end_of_line_check when event_pending is set.
// A statement is numbered by its source line.
inline void end_statement(std::source_location where = std::source_location::current()) {
  if (active_run().words.event_pending.load(std::memory_order_acquire)) {
    end_of_line_check(int(where.line()));
  }
}
// Runs the check from inside a wait of the runtime (limit_rate, delay_seconds, read_chars).
void check_during_wait();

// True once every thread must stop; a program tests it when a line input returns.
bool run_is_ending();
// Parks the program thread until the run ends; never returns.
[[noreturn]] void halt_program_thread();
// Sets exit_requested and wakes the program thread wherever it waits.
void request_exit(run_state& run);

}  // namespace rt
