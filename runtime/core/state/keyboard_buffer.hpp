#pragma once
// The keyboard_buffer that the main thread fills and the program thread empties, and the
// taking of a key from it on an explicit clock. The program's key reads are in
// key_reads.hpp.

#include <array>
#include <atomic>
#include <optional>

#include "clock.hpp"
#include "key_table.hpp"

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

// The next key, none when none waits; never waits. When none waits it notes on the clock
// that the program thread waits for the outside.
std::optional<key_text> take_key(keyboard_buffer& keyboard, runtime_clock& clock);

}  // namespace rt
