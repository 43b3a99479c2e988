/*
 * Looks up the message of an error number in a fixed table of the fourteen numbers the runtime
 * names, searched in order.
 */
#include "error_numbers.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace rt {

namespace {

constexpr std::array<std::pair<int, std::string_view>, 14> messages = {{
    {illegal_function_call, "Illegal function call"},
    {overflow, "Overflow"},
    {out_of_memory, "Out of memory"},
    {division_by_zero, "Division by zero"},
    {out_of_stack_space, "Out of stack space"},
    {bad_file_name_or_number, "Bad file name or number"},
    {file_not_found, "File not found"},
    {file_already_open, "File already open"},
    {file_already_exists, "File already exists"},
    {bad_file_name, "Bad file name"},
    {device_unavailable, "Device unavailable"},
    {permission_denied, "Permission denied"},
    {path_file_access_error, "Path/File access error"},
    {path_not_found, "Path not found"},
}};

}  // namespace

std::string_view error_message(int number) {
  const auto* found = std::find_if(messages.begin(), messages.end(),
                                   [number](const auto& entry) { return entry.first == number; });
  // Any number without an entry gets "Unprintable error", and that includes no_error's 0.
  return found == messages.end() ? std::string_view("Unprintable error") : found->second;
}

}  // namespace rt
