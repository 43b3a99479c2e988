#pragma once
// Program strings and their operations.
//
// A program string is a counted byte string: a length and that many bytes, each 0 to 255,
// no terminator. std::basic_string is exactly that, and its append is amortised O(1), which
// the scan (307,200 one-byte appends) and both conversions rely on; its large buffers live
// on huge pages (large_blocks.hpp). Results of the operations
// are ordinary C++ temporaries: they are released at the end of the full expression, which
// is the statement that made them.
//
// Positions are 1-based and counts are clamped as the operations below say; none of these
// operations touches the text it reads, and none can fail: the string statements that
// raise errors are in char_codes.hpp.

#include <cstdint>
#include <string>
#include <string_view>

#include "large_blocks.hpp"

namespace rt {

using program_string = std::basic_string<char, std::char_traits<char>, large_block_allocator<char>>;

// Truth value of the programs: -1 is true, 0 is false.
using truth = std::int16_t;
inline constexpr truth true_value = -1;
inline constexpr truth false_value = 0;

// The small operations are inline: both conversions call them many times for every byte.
inline program_string temp_string_from_text(std::string_view text) { return program_string(text); }
inline program_string new_string() { return {}; }
inline void assign_string(program_string& target, program_string value) { target = std::move(value); }
// Joins two strings. Hand the left side over with std::move(variable) to append to the
// variable's own buffer: that is how a string variable grows one piece at a time.
inline program_string concat_strings(program_string left, std::string_view right) {
  left.append(right);
  return left;
}
// Releases the string's bytes; the variable is empty afterwards.
void free_string(program_string& text);

// The first or last n bytes, n clamped to 0 .. length.
program_string left_part(std::string_view text, std::int64_t count);
program_string right_part(std::string_view text, std::int64_t count);
// The bytes from a 1-based start to the end, or for a length. A start below 1 counts as 1
// and shortens a given length by the difference; a start beyond the end gives "".
program_string mid_part(std::string_view text, std::int64_t start);
program_string mid_part(std::string_view text, std::int64_t start, std::int64_t length);

// Only the blank (32) is trimmed; only a to z are upper-cased.
program_string trim_left_spaces(std::string_view text);
program_string trim_right_spaces(std::string_view text);
program_string upper_case(std::string_view text);

// 1-based position of the first occurrence of `sought` at or after `start` (start below 1
// counts as 1), 0 when absent. An empty `sought` is found at `start` while start lies
// within the text or just after it.
std::int64_t find_substring(std::string_view text, std::string_view sought, std::int64_t start = 1);

// Byte-by-byte comparisons by unsigned byte value; a proper prefix is the smaller.
// std::string_view compares through char_traits<char>, which orders bytes as unsigned char.
// Equality is a plain loop: the conversions compare texts of one to eight bytes many times
// for every byte, where a call of the library's memcmp costs more than the comparison.
inline truth strings_equal(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return false_value;
  for (std::size_t at = 0; at < left.size(); ++at) {
    if (left[at] != right[at]) return false_value;
  }
  return true_value;
}
// For C++ code around the programs (tests, the harness): a program string equals a
// std::string or a view of the same bytes. A std::string has another allocator type, so the
// standard's own comparison does not take the two.
inline bool operator==(const program_string& left, std::string_view right) { return std::string_view(left) == right; }
inline truth string_greater(std::string_view left, std::string_view right) {
  return left > right ? true_value : false_value;
}
inline truth string_less(std::string_view left, std::string_view right) {
  return left < right ? true_value : false_value;
}

}  // namespace rt
