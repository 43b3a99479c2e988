#pragma once
// The test that a text is a bit text: nothing but the characters "0" and "1". Both programs
// test every file they read as one before they use it, files of many megabytes included.

#include <cstdint>
#include <source_location>
#include <string_view>

namespace rt {

// The 1-based position of the first byte of `text` that is neither "0" nor "1", 0 when
// there is none. The bytes are tested in blocks of a few thousand, with the per-statement
// check (numbered `line`) between blocks, so that Pause and the end of the run act during
// the test of a long text.
std::int64_t first_non_bit_char(std::string_view text, std::source_location line = std::source_location::current());

// The programs' test of a text as a loop over its characters from 1 to its length, left at
// the first character that is neither "0" nor "1".
struct bit_text_check {
  std::int64_t refused_at = 0;  // that character's position; 0 when the whole text passed
  std::int64_t length = 0;      // the text's length

  bool accepted() const { return refused_at == 0; }
  // The position of the last character tested: the refused one, else the last one (0 for
  // an empty text).
  std::int64_t last_tested() const { return accepted() ? length : refused_at; }
  // Where the loop's own index stops: at the refused character, else one past the last.
  std::int64_t loop_end() const { return accepted() ? length + 1 : refused_at; }
};

// first_non_bit_char of `text`, with the text's length.
bit_text_check check_bit_text(std::string_view text, std::source_location line = std::source_location::current());

}  // namespace rt
