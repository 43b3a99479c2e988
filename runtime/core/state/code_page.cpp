/*
 * Maps between the bytes of the programs' code page and Unicode characters, and spells a byte text
 * in UTF-8. Codes below 128 and from 160 up are the character of the same number. Only codes
 * 128-159 go through the table, and the reverse direction searches it.
 */
#include "code_page.hpp"

#include <algorithm>
#include <array>

namespace rt {

namespace {

constexpr std::uint8_t first_extra_code = 0x80;
constexpr std::uint8_t first_latin1_code = 0xA0;

// The characters of codes 128-159.
constexpr std::array<char32_t, 32> extra_characters{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // € . ‚ ƒ „ … † ‡
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // ˆ ‰ Š ‹ Œ . Ž .
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // . ‘ ’ “ ” • – —
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // ˜ ™ š › œ . ž Ÿ
};

void append_utf8(std::string& text, char32_t character) {
  if (character < 0x80) {
    text += static_cast<char>(character);
  } else if (character < 0x800) {
    // This is the two-byte form for 0x80 .. 0x7FF: 0xE9 gives 0xC3 0xA9.
    text += static_cast<char>(0xC0 | (character >> 6));
    text += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    // Every character of the page lies below 0x10000, so three bytes suffice: 0x20AC gives 0xE2
    // 0x82 0xAC.
    text += static_cast<char>(0xE0 | (character >> 12));
    text += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (character & 0x3F));
  }
}

}  // namespace

char32_t character_of_code(std::uint8_t code) {
  if (code >= first_extra_code && code < first_latin1_code) return extra_characters[code - first_extra_code];
  return code;
}

std::optional<std::uint8_t> code_of_character(char32_t character) {
  // Characters 128-159 are looked up in the table: U+0080 is not on the page and gives nothing,
  // while U+0081 is at index 1 and gives 129.
  if (character < first_extra_code || (character >= first_latin1_code && character <= 0xFF)) {
    return static_cast<std::uint8_t>(character);
  }
  const auto* found = std::find(extra_characters.begin(), extra_characters.end(), character);
  if (found == extra_characters.end()) return std::nullopt;
  return static_cast<std::uint8_t>(first_extra_code + (found - extra_characters.begin()));
}

std::string utf8_of_code_page(std::string_view text) {
  std::string utf8;
  // Each code takes at most three UTF-8 bytes, so this one reservation holds the whole result.
  utf8.reserve(text.size() * 3);
  for (const char byte : text) append_utf8(utf8, character_of_code(static_cast<std::uint8_t>(byte)));
  return utf8;
}

}  // namespace rt
