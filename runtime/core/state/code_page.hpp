#pragma once
// The programs' code page, Windows-1252: the Western page that the keyboard's characters
// and the file names are spelt in. Codes 0-127 are ASCII and 160-255 are Latin-1; 128-159
// hold the euro sign and the other letters and marks of the page (Œ, Š, Ž, curly quotes,
// dashes). The five codes that the page leaves free (129, 141, 143, 144, 157) stand for the
// Unicode characters of the same number, as the platform's own conversion takes them, so
// that each of the 256 codes is exactly one character and back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

// The character of a code of the page.
char32_t character_of_code(std::uint8_t code);
// The code of a character on the page; nothing when the page does not hold it.
std::optional<std::uint8_t> code_of_character(char32_t character);
// A text of the page in UTF-8, as the system spells names.
std::string utf8_of_code_page(std::string_view text);

}  // namespace rt
