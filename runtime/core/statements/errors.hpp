#pragma once
// Runtime errors on the active run: the first-error-wins record, the program's error
// handler and the critical errors. The numbers and messages are in error_numbers.hpp.
//
// Errors are recorded, never thrown at the program: the first operation of a statement
// that fails records its number in error_code, every later operation that can fail does
// nothing while one is pending, and the check after the statement hands it on.

#include <optional>
#include <string_view>

#include "runtime/core/state/error_numbers.hpp"

namespace rt {

// Records `number` unless an error is already pending (numbers below 1 become 5) and sets
// event_pending.
void raise_error(int number);
// Raises the error a core function returned, if any.
void raise_if_failed(error_number result);
// error_pending() stands in run.hpp, beside the run it reads.

// The program's error handler on the active run.
void arm_error_handler();
void disarm_error_handler();
handler_state error_handler_state();
// The handler has done its steps and the program continues at its prompt: the handler is
// armed again, ready for the next error.
void resume_after_error();

// Thrown by handle_pending_error when the armed handler takes an error. The program's
// dispatcher catches it, which abandons the rest of the failed statement's section, and
// runs its error handler section. error_code is already 0 then.
struct error_handler_entry {
  int error;  // the number that was pending
  int line;   // the statement that recorded it
};

// Enters the armed handler (throws error_handler_entry), or else shows the
// unhandled-error box and clears the error. True for Yes, the program goes on; false for
// No, and the caller ends the program.
[[nodiscard]] bool handle_pending_error(int line);

// Ends the process at once with exit code 0 after an OK box captioned "Critical Error"
// ("Critical Error #" and the number when memory ran out) whose text is the message.
[[noreturn]] void critical_error(std::string_view message, std::optional<int> number = {});
[[noreturn]] void out_of_memory_error();

}  // namespace rt
