#pragma once
// The error numbers, their messages and the states of the program's error handler: the
// vocabulary of errors, which the core functions return and the statement layer raises.

#include <string_view>

namespace rt {

enum error_number : int {
  no_error = 0,  // what a core function returns when it did what was asked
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

// The program's error handler, as the runtime sees it. Only an armed handler takes an
// error; from its entry until the program resumes at a prompt it is running.
enum class handler_state { disarmed, armed, running };

}  // namespace rt
