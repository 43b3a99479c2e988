#pragma once
// The lock keys' state from the X keyboard's indicators, read on an X connection of its
// own so that one thread at a time may use it besides the main thread's window.

#include <array>
#include <cstdint>

struct _XDisplay;

namespace rt::platform {

class x_lock_keys {
 public:
  x_lock_keys();  // without a display every read gives 0
  ~x_lock_keys();
  x_lock_keys(const x_lock_keys&) = delete;
  x_lock_keys& operator=(const x_lock_keys&) = delete;

  // caps_lock_on | num_lock_on | scroll_lock_on, as host.hpp numbers them.
  std::uint8_t read();

 private:
  _XDisplay* display_ = nullptr;
  // Indicator index of Caps, Num and Scroll Lock; -1 when the keyboard has none.
  std::array<int, 3> indicator_{-1, -1, -1};
};

}  // namespace rt::platform
