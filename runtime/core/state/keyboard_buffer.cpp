#include "keyboard_buffer.hpp"

namespace rt {

namespace {
int next_slot(int slot) { return (slot + 1) % keyboard_buffer::slots; }
}  // namespace

// One slot always stays free, so head == tail means empty and never full.
bool keyboard_buffer::push(key_text key) {
  const int tail = tail_.load(std::memory_order_relaxed);
  const int next = next_slot(tail);
  if (next == head_.load(std::memory_order_acquire)) return false;
  keys_[tail] = key;
  tail_.store(next, std::memory_order_release);
  return true;
}

std::optional<key_text> keyboard_buffer::pop() {
  const int head = head_.load(std::memory_order_relaxed);
  if (head == tail_.load(std::memory_order_acquire)) return std::nullopt;
  const key_text key = keys_[head];
  head_.store(next_slot(head), std::memory_order_release);
  return key;
}

bool keyboard_buffer::empty() const { return pending() == 0; }

int keyboard_buffer::pending() const {
  return (tail_.load(std::memory_order_acquire) - head_.load(std::memory_order_acquire) + slots) % slots;
}

void keyboard_buffer::clear() {
  head_.store(0, std::memory_order_relaxed);
  tail_.store(0, std::memory_order_release);
}

std::optional<key_text> take_key(keyboard_buffer& keyboard, runtime_clock& clock) {
  if (auto key = keyboard.pop()) return key;
  clock.note_waiting_for_outside();
  // A key pushed just after the first look may have had its wake-up before the note
  // above; without a second look the next sleep would wait for a key that is already here.
  if (auto key = keyboard.pop()) {
    clock.wake();
    return key;
  }
  return std::nullopt;
}

}  // namespace rt
