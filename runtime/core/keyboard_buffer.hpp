#pragma once
// The keyboard_buffer that the main thread fills and the program thread empties, and the
// program's reads from it.

#include <array>
#include <atomic>
#include <optional>

#include "key_table.hpp"
#include "program_string.hpp"

namespace rt {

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

// The next key text, "" when none waits; never waits.
program_string read_key_nowait();
// Waits for `count` keys, polling every 1 ms, and keeps the first byte of each. Returns
// what it has at once when the run is ending.
program_string read_chars(int count);

}  // namespace rt
