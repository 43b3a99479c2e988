// The keyboard_buffer and the program's key reads.

#include "keyboard_buffer.hpp"

#include "statement_check.hpp"

namespace rt {

namespace {
constexpr double read_chars_poll_ms = 1;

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

program_string read_key_nowait() {
  run_state& run = active_run();
  if (auto key = run.keyboard.pop()) return key->text();
  run.clock().note_waiting_for_outside();
  // A key pushed just after the first look may have had its wake-up before the note
  // above; without a second look the next sleep would wait for a key that is already here.
  if (auto key = run.keyboard.pop()) {
    run.clock().wake();
    return key->text();
  }
  return {};
}

program_string read_chars(int count) {
  program_string chars;
  while (static_cast<int>(chars.size()) < count) {
    const program_string key = read_key_nowait();
    if (!key.empty()) {
      chars += key.front();
      continue;
    }
    active_run().clock().sleep_ms(read_chars_poll_ms);
    // Looked at before the check, which would stop the thread, so that the caller gets
    // the keys read so far.
    if (run_is_ending()) break;
    check_during_wait();
  }
  return chars;
}

}  // namespace rt
