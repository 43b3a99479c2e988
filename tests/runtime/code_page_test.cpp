// The code page both ways: the character of each code, and the code of each character.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/core/state/code_page.hpp"

namespace {

// One code's expected character, and the UTF-8 bytes that utf8_of_code_page must give for the
// one-byte string holding that code.
struct code_case {
  std::uint8_t code;
  char32_t character;
  const char* utf8;
};

const code_case code_cases[] = {
    {0x41, U'A', "A"},
    {0x01, 0x01, "\x01"},
    {0x7F, 0x7F, "\x7f"},
    {0x80, U'€', "\xe2\x82\xac"},
    {0x81, 0x81, "\xc2\x81"},  // a code the page leaves free
    {0x83, U'ƒ', "\xc6\x92"},
    {0x8A, U'Š', "\xc5\xa0"},
    {0x8C, U'Œ', "\xc5\x92"},
    {0x8E, U'Ž', "\xc5\xbd"},
    {0x92, U'’', "\xe2\x80\x99"},
    {0x96, U'–', "\xe2\x80\x93"},
    {0x99, U'™', "\xe2\x84\xa2"},
    {0x9C, U'œ', "\xc5\x93"},
    {0x9F, U'Ÿ', "\xc5\xb8"},
    {0xA0, 0xA0, "\xc2\xa0"},
    {0xE9, U'é', "\xc3\xa9"},
    {0xFF, U'ÿ', "\xc3\xbf"},
};

TEST(code_page_test, each_code_is_one_character_and_back) {
  for (const auto& c : code_cases) {
    // Each row is checked three ways: code to character, character back to code, and code-page
    // text to UTF-8.
    EXPECT_EQ(rt::character_of_code(c.code), c.character) << int(c.code);
    EXPECT_EQ(rt::code_of_character(c.character), std::optional<std::uint8_t>(c.code)) << int(c.code);
    EXPECT_EQ(rt::utf8_of_code_page(std::string(1, char(c.code))), c.utf8) << int(c.code);
  }
  // Beyond the rows, all 256 codes must come back through character_of_code and code_of_character,
  // so no two codes may share a character.
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(rt::code_of_character(rt::character_of_code(std::uint8_t(code))), std::optional<std::uint8_t>(code));
  }
}

TEST(code_page_test, characters_beyond_the_page_have_no_code) {
  // 0x80 is among them because code 0x80 stands for U'€' in the table, so the character 0x80
  // itself has no code, unlike the free code 0x81, which stands for itself.
  for (const char32_t character : {char32_t(0x100), U'ł', U'Ω', U'ĉ', char32_t(0x2031), U'😀', char32_t(0x80)}) {
    EXPECT_EQ(rt::code_of_character(character), std::nullopt) << std::uint32_t(character);
  }
}

}  // namespace
