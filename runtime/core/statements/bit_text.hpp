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

}  // namespace rt
