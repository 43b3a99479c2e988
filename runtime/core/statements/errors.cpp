/*
 * Records errors on the active run and settles a pending one. handle_pending_error either throws
 * into the armed handler, marking it running, or asks through the host's yes/no box. Critical
 * errors show an OK box and end the process through the host.
 */
#include "errors.hpp"

#include <string>

#include "runtime/core/state/run.hpp"

namespace rt {

void raise_error(int number) {
  run_signals& signals = active_run().signals;
  int none = 0;
  // Exchanging only from 0 keeps the first error of a statement, since a later raise finds a
  // non-zero code and leaves it.
  signals.error_code.compare_exchange_strong(none, number < 1 ? illegal_function_call : number);
  signals.event_pending.store(true, std::memory_order_release);
}

void raise_if_failed(error_number result) {
  if (result != no_error) raise_error(result);
}

void arm_error_handler() { active_run().handler = handler_state::armed; }
void disarm_error_handler() { active_run().handler = handler_state::disarmed; }
handler_state error_handler_state() { return active_run().handler; }
void resume_after_error() { active_run().handler = handler_state::armed; }

bool handle_pending_error(int line) {
  run_state& run = active_run();
  const int error = run.signals.error_code.load();
  if (run.handler == handler_state::armed) {
    // Marked running before the throw, so an error raised inside the handler goes to the box
    // instead of entering it again.
    run.handler = handler_state::running;
    run.signals.error_code.store(0);
    throw error_handler_entry{error, line};
  }
  const std::string caption = "Unhandled Error #" + std::to_string(error);
  const std::string text =
      "Line: " + std::to_string(line) + "\n" + std::string(error_message(error)) + "\nContinue?";
  const bool go_on = run.host->boxes().ask_yes_no(caption, text);
  // Cleared after the box returns, whichever answer was given.
  run.signals.error_code.store(0);
  return go_on;
}

void critical_error(std::string_view message, std::optional<int> number) {
  run_state& run = active_run();
  const std::string caption =
      number ? "Critical Error #" + std::to_string(*number) : std::string("Critical Error");
  run.host->boxes().show_ok(caption, message);
  run.host->end_process_now();
  // Only a test's host returns: the program thread stops here.
  throw run_ending{};
}

void out_of_memory_error() { critical_error(error_message(out_of_memory), int{out_of_memory}); }

}  // namespace rt
