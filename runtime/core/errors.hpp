#pragma once
// Runtime errors: the numbers, their messages, the first-error-wins record, the
// program's error handler states and the critical errors.
//
// Errors are recorded, never thrown at the program: the first operation of a statement
// that fails records its number in error_code, every later operation that can fail does
// nothing while one is pending, and the check after the statement hands it on.

#include <cstdint>
#include <optional>
#include <string_view>

namespace rt {

enum error_number : int {
  illegal_function_call = 5,
  overflow = 6,
  out_of_memory = 7,
  division_by_zero = 11,
  out_of_stack_space = 28,
  bad_file_name_or_number = 52,
  file_not_found = 53,
  file_already_open = 55,
  file_already_exists = 58,
  bad_file_name = 64,
  device_unavailable = 68,
  permission_denied = 70,
  path_file_access_error = 75,
  path_not_found = 76,
};

// The message of an error number ("File not found"); "Unprintable error" for others.
std::string_view error_message(int number);

// Records `number` unless an error is already pending (numbers below 1 become 5) and sets
// event_pending.
void raise_error(int number);
// error_pending() stands in run.hpp, beside the run it reads.

// The program's error handler, as the runtime sees it. Only an armed handler takes an
// error; from its entry until the program resumes at a prompt it is running.
enum class handler_state { disarmed, armed, running };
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
// unhandled-error box: Yes clears the error and goes on, No ends the program.
void handle_pending_error(int line);

// Ends the process at once with exit code 0 after an OK box captioned "Critical Error"
// ("Critical Error #" and the number when memory ran out) whose text is the message.
[[noreturn]] void critical_error(std::string_view message, std::optional<int> number = {});
[[noreturn]] void out_of_memory_error();

}  // namespace rt
