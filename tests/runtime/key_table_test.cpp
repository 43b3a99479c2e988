// The pc_key_table: what each key callback means as a PC key text.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/core/state/key_table.hpp"

namespace {

using rt::key_modifiers;
using rt::key_text;
using rt::special_key;

// Fields are in the order Shift, Ctrl, Alt, as these constants set them.
constexpr key_modifiers none{};
constexpr key_modifiers shift{true, false, false};
constexpr key_modifiers ctrl{false, true, false};
constexpr key_modifiers alt{false, false, true};

// An ordinary key text is the one code byte. An extended one is the two bytes 0 and the scan code.
key_text ordinary(std::uint8_t code) { return {1, {code, 0}}; }
key_text extended(std::uint8_t scan_code) { return {2, {0, scan_code}}; }

// Renders only the first length bytes, so an unused second byte never affects the comparison, and
// prints nullopt as "nothing". Comparing these strings gives readable failure messages.
std::string describe(const std::optional<key_text>& key) {
  if (!key) return "nothing";
  std::string text = "{";
  // The byte goes through std::to_string, so it prints as a decimal number, not as a character.
  for (int i = 0; i < key->length; ++i) text += (i ? "," : "") + std::to_string(key->bytes[i]);
  return text + "}";
}

// What a key means with its modifiers, as the table gives it.
template <class Key>
struct key_case {
  const char* name;
  Key key;
  key_modifiers modifiers;
  // nullopt means the table gives the program no key at all.
  std::optional<key_text> expected;
};

// count is deduced from the array reference. table is any callable that takes the key and
// modifiers and returns an optional key_text.
template <class Key, std::size_t count, class Table>
void expect_cases(const key_case<Key> (&cases)[count], Table table) {
  for (const key_case<Key>& test : cases) {
    // Each failure is labelled with the case's name.
    EXPECT_EQ(describe(table(test.key, test.modifiers)), describe(test.expected)) << test.name;
  }
}

// Character keys, the code as the X keyboard types the key alone.
const key_case<std::uint8_t> character_cases[] = {
    {"lower-case letter", 'a', none, ordinary('a')},
    {"upper-case letter", 'Z', shift, ordinary('Z')},
    {"digit", '7', none, ordinary('7')},
    {"blank", ' ', none, ordinary(' ')},
    {"Ctrl+A", 1, ctrl, ordinary(1)},
    {"Ctrl+H is Backspace", 8, ctrl, ordinary(8)},
    {"Ctrl+M is Enter", 13, ctrl, ordinary(13)},
    {"Ctrl+Z", 26, ctrl, ordinary(26)},
    {"Enter", 13, none, ordinary(13)},
    {"Esc", 27, none, ordinary(27)},
    {"Backspace", 8, none, ordinary(8)},
    {"Tab", 9, none, ordinary(9)},
    {"Shift+Tab", 9, shift, extended(15)},
    {"Delete as 127", 127, none, extended(83)},
    {"Ctrl+Delete as 127", 127, ctrl, extended(147)},
    {"byte above 127", 0xE9, none, ordinary(0xE9)},
    {"Alt+Q", 'q', alt, extended(16)},
    {"Alt+P", 'p', alt, extended(25)},
    {"Alt+A", 'a', alt, extended(30)},
    {"Alt+L", 'l', alt, extended(38)},
    {"Alt+X upper case", 'X', key_modifiers{true, false, true}, extended(45)},
    {"Alt+M", 'm', alt, extended(50)},
    {"Alt+1", '1', alt, extended(120)},
    {"Alt+9", '9', alt, extended(128)},
    {"Alt+0", '0', alt, extended(129)},
    {"Alt with another character", '-', alt, ordinary('-')},
    {"Alt+Enter reaches no program", 13, alt, std::nullopt},
};

// The cases show Alt turning letters and digits into extended scan codes, ignoring case (Alt+X
// with Shift is still 45). Alt+1 to Alt+9 give 120 to 128 and Alt+0 gives 129, while Alt with any
// other character leaves it ordinary.
TEST(KeyTable, CharacterKeys) { expect_cases(character_cases, rt::key_from_character); }

const key_case<char32_t> typed_character_cases[] = {
    {"ASCII letter", U'a', none, ordinary('a')},
    {"Latin-1 letter", U'\u00E9', none, ordinary(0xE9)},
    {"last Latin-1 letter", U'\u00FF', none, ordinary(0xFF)},
    {"euro sign", U'\u20AC', none, ordinary(0x80)},
    {"OE ligature", U'\u0152', shift, ordinary(0x8C)},
    {"z with caron", U'\u017E', none, ordinary(0x9E)},
    {"code the page leaves free", U'\u0081', none, ordinary(0x81)},
    {"C1 control the page replaces", U'\u0080', none, std::nullopt},
    {"letter beyond the page", U'\u0175', none, std::nullopt},
    {"Cyrillic letter", U'\u0430', none, std::nullopt},
    {"Enter", U'\r', none, ordinary(13)},
    {"Ctrl+A", 1, ctrl, ordinary(1)},
    {"Shift+Tab", U'\t', shift, extended(15)},
    {"Delete", 127, none, extended(83)},
    {"Alt+letter", U'q', alt, extended(16)},
    {"Alt with the euro sign", U'\u20AC', alt, ordinary(0x80)},
    {"Alt+Enter reaches no program", U'\r', alt, std::nullopt},
};

// The cases show Latin-1 letters keeping their own code and some other letters mapped into 0x80 to
// 0x9F, such as the euro sign to 0x80. No key comes for a code the page uses for something else,
// such as U+0080, or for a letter outside the page.
TEST(KeyTable, TypedCharactersAsTheirCodePageCodes) {
  expect_cases(typed_character_cases, rt::key_from_typed_character);
}

// In the F1 cases, Shift, Ctrl and Alt add 25, 35 and 45 to the scan code 59, giving 84, 94 and
// 104. With Ctrl and Alt together, Alt decides.
const key_case<special_key> special_cases[] = {
    {"F1", special_key::f1, none, extended(59)},
    {"F10", special_key::f10, none, extended(68)},
    {"Shift+F1", special_key::f1, shift, extended(84)},
    {"Ctrl+F1", special_key::f1, ctrl, extended(94)},
    {"Alt+F1", special_key::f1, alt, extended(104)},
    {"Alt+F10", special_key::f10, alt, extended(113)},
    {"Alt before Ctrl", special_key::f1, key_modifiers{false, true, true}, extended(104)},
    {"F11", special_key::f11, none, extended(133)},
    {"F12", special_key::f12, none, extended(134)},
    {"Shift+F12", special_key::f12, shift, extended(136)},
    {"Ctrl+F11", special_key::f11, ctrl, extended(137)},
    {"Alt+F12", special_key::f12, alt, extended(140)},
    {"Up", special_key::up, none, extended(72)},
    {"Down", special_key::down, none, extended(80)},
    {"Left", special_key::left, none, extended(75)},
    {"Right", special_key::right, none, extended(77)},
    {"Shift+Left", special_key::left, shift, extended(75)},
    {"Home", special_key::home, none, extended(71)},
    {"End", special_key::end, none, extended(79)},
    {"Page Up", special_key::page_up, none, extended(73)},
    {"Page Down", special_key::page_down, none, extended(81)},
    {"Insert", special_key::insert, none, extended(82)},
    {"Delete", special_key::delete_key, none, extended(83)},
    {"Ctrl+Left", special_key::left, ctrl, extended(115)},
    {"Ctrl+Page Up", special_key::page_up, ctrl, extended(132)},
    {"Ctrl+Down", special_key::down, ctrl, extended(145)},
    {"Alt+Home", special_key::home, alt, extended(151)},
    {"Alt+Delete", special_key::delete_key, alt, extended(163)},
    {"lone Shift", special_key::shift_left, shift, std::nullopt},
    {"lone Ctrl", special_key::ctrl_right, ctrl, std::nullopt},
    {"lone Alt", special_key::alt_left, alt, std::nullopt},
    {"Num Lock", special_key::num_lock, none, std::nullopt},
    {"Begin", special_key::begin, none, std::nullopt},
};

// Shift leaves arrow keys unchanged, while lone modifiers, Num Lock and Begin give no key.
TEST(KeyTable, SpecialKeys) { expect_cases(special_cases, rt::key_from_special); }

}  // namespace
