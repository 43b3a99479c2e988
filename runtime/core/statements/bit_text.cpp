#include "bit_text.hpp"

#include <cstddef>

#include "statement_check.hpp"

namespace rt {

namespace {

constexpr std::size_t block_bytes = 4096;

// "0" and "1" differ from 0x30 in the lowest bit only. One OR over the whole block, with no
// branch per byte, so that the compiler tests many bytes per instruction; a count known at
// compile time lets it do so without a loop for the remainder.
template <std::size_t count>
bool is_bit_block(const unsigned char* bytes) {
  unsigned char other = 0;
  for (std::size_t at = 0; at < count; ++at) other |= static_cast<unsigned char>((bytes[at] & 0xFE) ^ '0');
  return other == 0;
}

bool is_bit_char(unsigned char byte) { return byte == '0' || byte == '1'; }

}  // namespace

std::int64_t first_non_bit_char(std::string_view text, std::source_location line) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t start = 0; start < text.size(); start += block_bytes) {
    const std::size_t end = std::min(start + block_bytes, text.size());
    if (end - start < block_bytes || !is_bit_block<block_bytes>(bytes + start)) {
      for (std::size_t at = start; at < end; ++at) {
        if (!is_bit_char(bytes[at])) return static_cast<std::int64_t>(at) + 1;
      }
    }
    end_statement(line);
  }
  return 0;
}

bit_text_check check_bit_text(std::string_view text, std::source_location line) {
  return {.refused_at = first_non_bit_char(text, line), .length = std::ssize(text)};
}

}  // namespace rt
