#pragma once
// The pc_key_table: the window's keys turned into the key texts of a PC keyboard.

#include <array>
#include <cstdint>
#include <optional>

#include "program_string.hpp"

namespace rt {

// A key text: one byte for an ordinary key, 0 and the PC scan code for an extended key.
struct key_text {
  std::uint8_t length = 0;  // 1 or 2
  std::array<std::uint8_t, 2> bytes{};
  program_string text() const { return program_string(reinterpret_cast<const char*>(bytes.data()), length); }
  friend bool operator==(const key_text&, const key_text&) = default;
};

// Modifier state at the time of a key callback.
struct key_modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// FreeGLUT's special-key numbers (GLUT_KEY_*), held here so that the key table does not
// depend on the window library; window.cpp checks that they agree.
enum class special_key : int {
  f1 = 1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  left = 100, up, right, down, page_up, page_down, home, end, insert,
  num_lock = 109, begin = 110, delete_key = 111,
  shift_left = 112, shift_right, ctrl_left, ctrl_right, alt_left, alt_right,
};

// What a character key (`code` as the X keyboard types it alone: Ctrl+letter already
// 1 .. 26) or a special key means as a key text; nothing for keys that reach no program
// (Alt+Enter, lone modifiers, keys without a PC code).
std::optional<key_text> key_from_character(std::uint8_t code, key_modifiers modifiers);
std::optional<key_text> key_from_special(special_key key, key_modifiers modifiers);
// What a typed character means (a letter, a composed letter, the euro sign, or the control
// code that Enter, Esc or Ctrl+letter types): its Windows-1252 code through the character
// keys' table; nothing when the code page does not hold the character.
std::optional<key_text> key_from_typed_character(char32_t character, key_modifiers modifiers);

}  // namespace rt
