/*
 * Implements the programs' string functions on byte strings with 1-based positions: cutting parts,
 * trimming spaces, upper-casing, searching, and converting between bytes and their codes. Counts
 * and positions out of range are clamped, so the cuts never raise an error. The code conversions
 * raise Illegal function call, and they do nothing while an error of the statement is pending.
 */
#include "program_string.hpp"

#include <algorithm>
#include <limits>

#include "errors.hpp"
#include "run.hpp"

namespace rt {

namespace {

bool is_byte_code(std::int64_t code) { return code >= 0 && code <= 255; }

std::int64_t length_of(std::string_view text) { return static_cast<std::int64_t>(text.size()); }

// Limits a count to 0 .. the text's length, so left_part("abc", 5) takes all 3 bytes and a
// negative count takes none.
std::int64_t clamp_count(std::int64_t count, std::string_view text) {
  return std::clamp<std::int64_t>(count, 0, length_of(text));
}

}  // namespace

void free_string(program_string& text) {
  // Assigning an empty string may keep the old buffer; swapping with one releases it.
  program_string().swap(text);
}

program_string left_part(std::string_view text, std::int64_t count) {
  return program_string(text.substr(0, clamp_count(count, text)));
}

program_string right_part(std::string_view text, std::int64_t count) {
  // Counts back from the end: right_part("hello", 2) starts at 5 - 2 = 3 and yields "lo".
  return program_string(text.substr(text.size() - clamp_count(count, text)));
}

program_string mid_part(std::string_view text, std::int64_t start) {
  // A start below 1 acts as 1, and a start past the last byte gives the empty string rather than
  // an out-of-range substr.
  start = std::max<std::int64_t>(start, 1);
  if (start > length_of(text)) return {};
  return program_string(text.substr(start - 1));
}

program_string mid_part(std::string_view text, std::int64_t start, std::int64_t length) {
  if (start < 1) {
    // The bytes before position 1 count against the length. Written as comparisons, since
    // 1 - start overflows for the lowest starts.
    if (length <= 0 || start <= 1 - length) return {};
    // For example, mid_part("hello", -1, 4) gives up 1 - (-1) = 2 bytes of its length and takes 2
    // bytes from position 1, which yields "he".
    length -= 1 - start;
    start = 1;
  }
  if (start > length_of(text) || length <= 0) return {};
  return program_string(text.substr(start - 1, std::min(length, length_of(text) - (start - 1))));
}

program_string trim_left_spaces(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  // Only the space byte is trimmed, not tabs; a text of spaces alone gives the empty string.
  return first == std::string_view::npos ? program_string() : program_string(text.substr(first));
}

program_string trim_right_spaces(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? program_string() : program_string(text.substr(0, last + 1));
}

program_string upper_case(std::string_view text) {
  program_string result(text);
  for (char& byte : result) {
    // Only the ASCII letters change; bytes 128-255 of the code page, accented letters included,
    // stay as they are.
    if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
  }
  return result;
}

std::int64_t find_substring(std::string_view text, std::string_view sought, std::int64_t start) {
  start = std::max<std::int64_t>(start, 1);
  // A start one past the end is still accepted, so that an empty sought text is found there:
  // find_substring("ab", "", 3) returns 3. The result is 1-based, and 0 means not found.
  if (start > length_of(text) + 1) return 0;
  const auto found = text.find(sought, start - 1);
  return found == std::string_view::npos ? 0 : static_cast<std::int64_t>(found) + 1;
}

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
  // Going through unsigned char makes a byte above 127 give 128 .. 255 rather than a negative
  // code.
  return static_cast<unsigned char>(text.front());
}

program_string repeat_char_string(std::int64_t count, std::int64_t code) {
  if (error_pending()) return {};
  if (!is_byte_code(code)) {
    raise_error(illegal_function_call);
    return {};
  }
  // A negative count gives the empty string without an error, unlike a bad code.
  if (count < 0) return {};
  // The programs index strings with 32-bit positions, so a longer string (a file of more
  // than 2 GiB read whole) is more memory than a program can use.
  if (count > std::numeric_limits<std::int32_t>::max()) out_of_memory_error();
  return program_string(static_cast<std::size_t>(count), static_cast<char>(code));
}

program_string space_string(std::int64_t count) { return repeat_char_string(count, ' '); }

}  // namespace rt
