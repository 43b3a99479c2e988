#pragma once
// The keyboard: the keyboard_buffer that the main thread fills and the program thread
// empties, the pc_key_table that turns FreeGLUT's key callbacks into key texts, and the
// program's reads.

#include <array>
#include <atomic>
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

// 16 slots holding at most 15 pending presses; a press that finds it full is dropped.
// Lock-free with one writer per index: the main thread moves tail, the program thread head.
class keyboard_buffer {
 public:
  static constexpr int slots = 16;
  bool push(key_text key);            // main thread; false when full (the press is lost)
  std::optional<key_text> pop();      // program thread
  bool empty() const;
  int pending() const;
  void clear();                       // start-up only, before the program thread runs

 private:
  std::array<key_text, slots> keys_{};
  std::atomic<int> head_{0};  // next slot to read
  std::atomic<int> tail_{0};  // next slot to write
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

// The pc_key_table: what a character callback (`code` as FreeGLUT gives it: Ctrl+letter
// already 1 .. 26) or a special-key callback means as a key text; nothing for keys that
// reach no program (Alt+Enter, lone modifiers, keys without a PC code).
std::optional<key_text> key_from_character(std::uint8_t code, key_modifiers modifiers);
std::optional<key_text> key_from_special(special_key key, key_modifiers modifiers);

// The next key text, "" when none waits; never waits.
program_string read_key_nowait();
// Waits for `count` keys, polling every 1 ms, and keeps the first byte of each. Returns
// what it has at once when the run is ending.
program_string read_chars(int count);

// How input_fields takes the line: pixeltext's whole line as typed, or bitfile's one
// input field with its comma and double-quote rules.
enum class input_form { whole_line, one_field };
// Reads one line of at most 255 characters at the cursor with echo in the current
// colours, showing the cursor while it reads; Enter ends it, no line end follows. The
// target is left unchanged when the run is ending, which makes it return at once.
void input_fields(program_string& target, input_form form);

}  // namespace rt
