#pragma once
// The host: what a run needs from the machine around it, in one seam. The start-up wires
// the desktop's host into the run; the headless harness and the unit tests implement
// their own.

#include <cstdint>
#include <string_view>

#include "clock.hpp"

namespace rt {

// The modal boxes. The window run shows real ones; tests record them.
class message_boxes {
 public:
  virtual ~message_boxes() = default;
  // A system-modal Yes/No box; true for Yes.
  virtual bool ask_yes_no(std::string_view caption, std::string_view text) = 0;
  // A system-modal box with an OK button.
  virtual void show_ok(std::string_view caption, std::string_view text) = 0;
};

// Bits of the lock-key state, as the keyboard's indicators show it.
inline constexpr std::uint8_t caps_lock_on = 1;
inline constexpr std::uint8_t num_lock_on = 2;
inline constexpr std::uint8_t scroll_lock_on = 4;

class host {
 public:
  virtual ~host() = default;
  // The one clock that every wait of the run reads and sleeps through.
  virtual runtime_clock& clock() = 0;
  virtual message_boxes& boxes() = 0;
  // Ends the process at once with exit code 0 (critical errors, the end of the shutdown).
  // A test's host records it and returns; the caller then stops the program thread.
  virtual void end_process_now() = 0;
  // caps_lock_on | num_lock_on | scroll_lock_on; 0 where there is no keyboard to read.
  virtual std::uint8_t read_lock_keys() { return 0; }
};

}  // namespace rt
