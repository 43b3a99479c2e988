#pragma once
// Waiting for a condition itself rather than for a fixed time, so that a test holds on a
// loaded machine: the timeout only guards against a fault that never lets it hold.

#include <chrono>
#include <functional>
#include <thread>

namespace test_support {

// Polls `done` every 20 ms until it holds (true) or the time is up (false).
inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace test_support
