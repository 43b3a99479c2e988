#include "char_codes.hpp"

#include <limits>

#include "errors.hpp"
#include "runtime/core/state/run.hpp"

namespace rt {

namespace {

bool is_byte_code(std::int64_t code) { return code >= 0 && code <= 255; }

}  // namespace

program_string char_to_string(std::int64_t code) {
  if (error_pending()) return {};
  if (!is_byte_code(code)) {
    raise_error(illegal_function_call);
    return {};
  }
  return program_string(1, static_cast<char>(code));
}

std::int16_t first_char_code(std::string_view text) {
  if (error_pending()) return 0;
  if (text.empty()) {
    raise_error(illegal_function_call);
    return 0;
  }
  return static_cast<unsigned char>(text.front());
}

program_string repeat_char_string(std::int64_t count, std::int64_t code) {
  if (error_pending()) return {};
  if (!is_byte_code(code)) {
    raise_error(illegal_function_call);
    return {};
  }
  if (count < 0) return {};
  // The programs index strings with 32-bit positions, so a longer string (a file of more
  // than 2 GiB read whole) is more memory than a program can use.
  if (count > std::numeric_limits<std::int32_t>::max()) out_of_memory_error();
  return program_string(static_cast<std::size_t>(count), static_cast<char>(code));
}

program_string space_string(std::int64_t count) { return repeat_char_string(count, ' '); }

}  // namespace rt
