// The pc_key_table: the window's keys turned into the key texts of a PC keyboard.
// An extended key is 0 and its scan code; the modifiers pick the code as the PC does,
// Alt before Ctrl before Shift.

#include <algorithm>
#include <array>

#include "key_table.hpp"
#include "code_page.hpp"

namespace rt {

namespace {

constexpr std::uint8_t enter = 13;
constexpr std::uint8_t tab = 9;
constexpr std::uint8_t delete_character = 127;
constexpr std::uint8_t shift_tab_scan_code = 15;

key_text ordinary(std::uint8_t code) { return {1, {code, 0}}; }
key_text extended(std::uint8_t scan_code) { return {2, {0, scan_code}}; }

// The scan codes of one special key, plain and with each modifier.
struct special_codes {
  special_key key;
  std::uint8_t plain;
  std::uint8_t shift;
  std::uint8_t ctrl;
  std::uint8_t alt;
};

// Keys missing here (lone modifiers, Num Lock, Begin) give nothing.
constexpr std::array<special_codes, 22> special_table{{
    {special_key::f1, 59, 84, 94, 104},
    {special_key::f2, 60, 85, 95, 105},
    {special_key::f3, 61, 86, 96, 106},
    {special_key::f4, 62, 87, 97, 107},
    {special_key::f5, 63, 88, 98, 108},
    {special_key::f6, 64, 89, 99, 109},
    {special_key::f7, 65, 90, 100, 110},
    {special_key::f8, 66, 91, 101, 111},
    {special_key::f9, 67, 92, 102, 112},
    {special_key::f10, 68, 93, 103, 113},
    {special_key::f11, 133, 135, 137, 139},
    {special_key::f12, 134, 136, 138, 140},
    {special_key::home, 71, 71, 119, 151},
    {special_key::up, 72, 72, 141, 152},
    {special_key::page_up, 73, 73, 132, 153},
    {special_key::left, 75, 75, 115, 155},
    {special_key::right, 77, 77, 116, 157},
    {special_key::end, 79, 79, 117, 159},
    {special_key::down, 80, 80, 145, 160},
    {special_key::page_down, 81, 81, 118, 161},
    {special_key::insert, 82, 82, 146, 162},
    {special_key::delete_key, 83, 83, 147, 163},
}};

// Alt+letter gives the letter key's scan code, A to Z.
constexpr std::array<std::uint8_t, 26> alt_letter_scan_codes{
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Alt+digit, 0 to 9: the digit row's codes run from 1 (120) to 9 (128), then 0 (129).
constexpr std::array<std::uint8_t, 10> alt_digit_codes{129, 120, 121, 122, 123, 124, 125, 126, 127, 128};

std::optional<key_text> alt_character(std::uint8_t code) {
  if (code >= 'a' && code <= 'z') return extended(alt_letter_scan_codes[code - 'a']);
  if (code >= 'A' && code <= 'Z') return extended(alt_letter_scan_codes[code - 'A']);
  if (code >= '0' && code <= '9') return extended(alt_digit_codes[code - '0']);
  if (code == enter) return std::nullopt;  // Alt+Enter is the window's, not a program's
  return ordinary(code);
}

}  // namespace

std::optional<key_text> key_from_character(std::uint8_t code, key_modifiers modifiers) {
  // The Delete key reaches the character callback as 127 but is an extended key on the PC.
  if (code == delete_character) return key_from_special(special_key::delete_key, modifiers);
  if (modifiers.alt) return alt_character(code);
  if (code == tab && modifiers.shift && !modifiers.ctrl) return extended(shift_tab_scan_code);
  return ordinary(code);
}

std::optional<key_text> key_from_special(special_key key, key_modifiers modifiers) {
  const auto row = std::find_if(special_table.begin(), special_table.end(),
                                [key](const special_codes& codes) { return codes.key == key; });
  if (row == special_table.end()) return std::nullopt;
  if (modifiers.alt) return extended(row->alt);
  if (modifiers.ctrl) return extended(row->ctrl);
  if (modifiers.shift) return extended(row->shift);
  return extended(row->plain);
}

std::optional<key_text> key_from_typed_character(char32_t character, key_modifiers modifiers) {
  const std::optional<std::uint8_t> code = code_of_character(character);
  if (!code) return std::nullopt;
  return key_from_character(*code, modifiers);
}

}  // namespace rt
