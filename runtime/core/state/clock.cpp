#include "clock.hpp"

#include <thread>

namespace rt {

double real_clock::now_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
}

void real_clock::sleep_ms(double milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(milliseconds));
}

double virtual_clock::now_ms() {
  std::lock_guard lock(mutex_);
  return now_;
}

void virtual_clock::sleep_ms(double milliseconds) {
  std::unique_lock lock(mutex_);
  if (milliseconds > 0) now_ += milliseconds;
  if (!waiting_for_outside_) return;
  blocked_ = true;
  changed_.notify_all();
  changed_.wait(lock, [&] { return !waiting_for_outside_; });
  blocked_ = false;
}

void virtual_clock::note_waiting_for_outside() {
  std::lock_guard lock(mutex_);
  waiting_for_outside_ = true;
}

void virtual_clock::wake() {
  std::lock_guard lock(mutex_);
  waiting_for_outside_ = false;
  // Cleared here rather than by the woken sleeper, so that a harness that pressed a key
  // never sees the idle state from before the key.
  blocked_ = false;
  changed_.notify_all();
}

bool virtual_clock::blocked() {
  std::lock_guard lock(mutex_);
  return blocked_;
}

}  // namespace rt
