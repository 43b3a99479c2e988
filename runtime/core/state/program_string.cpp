/*
 * Each operation reads a std::string_view and builds a new program_string from a substr of it.
 * Counts and 1-based positions are clamped before they become 0-based offsets, so substr never
 * gets an offset past the text.
 */
#include "program_string.hpp"

#include <algorithm>

namespace rt {

namespace {

std::int64_t length_of(std::string_view text) { return static_cast<std::int64_t>(text.size()); }

// Clamping happens before any size_t conversion, so a negative count gives "": left_part("abc",
// -2) is "", and right_part("abc", 9) is "abc".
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
  return program_string(text.substr(text.size() - clamp_count(count, text)));
}

program_string mid_part(std::string_view text, std::int64_t start) {
  start = std::max<std::int64_t>(start, 1);
  if (start > length_of(text)) return {};
  return program_string(text.substr(start - 1));
}

program_string mid_part(std::string_view text, std::int64_t start, std::int64_t length) {
  if (start < 1) {
    // The bytes before position 1 count against the length. Written as comparisons, since
    // 1 - start overflows for the lowest starts.
    if (length <= 0 || start <= 1 - length) return {};
    // For start -1 and length 5, the bytes at positions -1 and 0 use up 1 - (-1) = 2 of the
    // length, so 3 bytes are read from position 1.
    length -= 1 - start;
    start = 1;
  }
  if (start > length_of(text) || length <= 0) return {};
  // The length is capped at the bytes left, so "hello" with start 4 and length 10 gives "lo".
  return program_string(text.substr(start - 1, std::min(length, length_of(text) - (start - 1))));
}

program_string trim_left_spaces(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? program_string() : program_string(text.substr(first));
}

program_string trim_right_spaces(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? program_string() : program_string(text.substr(0, last + 1));
}

program_string upper_case(std::string_view text) {
  program_string result(text);
  for (char& byte : result) {
    if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
  }
  return result;
}

std::int64_t find_substring(std::string_view text, std::string_view sought, std::int64_t start) {
  start = std::max<std::int64_t>(start, 1);
  // A start one past the end is still searched, and there only an empty sought matches: "abc" with
  // start 4 gives 4.
  if (start > length_of(text) + 1) return 0;
  const auto found = text.find(sought, start - 1);
  return found == std::string_view::npos ? 0 : static_cast<std::int64_t>(found) + 1;
}

}  // namespace rt
