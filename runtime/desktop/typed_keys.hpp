#pragma once
// The window's key presses as the programs' platform types them: a dead key combines with
// the next key through the compose table of the user's locale (libxkbcommon's), every
// character reaches the programs as its Windows-1252 code, and each key then goes through
// the pc_key_table.
//
// A sequence in progress (a dead key pressed, the next key still to come) holds its keys
// back. A key that does not continue it gives what the platform gives: each key held back
// alone (a dead key's own mark, ´ or ^), then the key that broke the sequence alone. Keys
// that type no character (arrows, function keys, lone modifiers, Pause) and keys pressed
// with Ctrl or Alt take no part in a sequence and leave one in progress as it is.

#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/core/state/key_table.hpp"

struct xkb_context;
struct xkb_compose_table;
struct xkb_compose_state;

namespace rt {

// One key press, as the X keyboard gives it.
struct key_press {
  std::uint32_t keysym = 0;
  // What XLookupString types for the key alone, in the programs' C locale: Latin-1, with
  // Ctrl+letter already 1 .. 26; empty for a key beyond Latin-1 (€) or without a character.
  std::string_view latin1_text;
  key_modifiers modifiers;
};

class typed_keys {
 public:
  // The compose table of the locale that LC_ALL, LC_CTYPE or LANG names, as the rest of
  // the user's desktop takes it; without any of them, or for a locale that has no table,
  // the C locale's, which libxkbcommon takes to be en_US.UTF-8's. Without a table at all
  // keys are not composed.
  typed_keys();
  ~typed_keys();
  typed_keys(const typed_keys&) = delete;
  typed_keys& operator=(const typed_keys&) = delete;

  // The key texts that the press gives, in order; none while a sequence is in progress.
  std::vector<key_text> press(const key_press& key);

 private:
  void give_alone(const key_press& key, std::vector<key_text>& texts) const;

  xkb_context* context_ = nullptr;
  xkb_compose_table* table_ = nullptr;
  xkb_compose_state* state_ = nullptr;
  std::vector<key_text> held_back_;  // what the keys of the sequence in progress give alone
};

}  // namespace rt
