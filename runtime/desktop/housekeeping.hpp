#pragma once
// The housekeeping thread: produces frames, keeps the blink phase and the lock-key state,
// grants the display_lock and carries out the shutdown.

#include <cstdint>
#include <thread>

#include "frames.hpp"
#include "runtime/core/state/frame_handshake.hpp"
#include "runtime/core/state/run.hpp"

namespace rt {

class housekeeping {
 public:
  static constexpr double first_sleep_ms = 15;
  static constexpr double second_sleep_ms = 1;
  static constexpr int passes_per_frame = 2;
  static constexpr int frame_passes_per_blink = 8;  // about a quarter of a second

  // The lock keys are read through the run's host.
  housekeeping(run_state& run, frame_ring& ring);

  // One pass of the loop: the shutdown's steps, the display_lock, a frame on every second
  // pass when something changed, the blink phase, the lock keys. False once the process
  // was ended, which only a test's host survives.
  bool pass();
  // Passes with the sleeps between them, while frames_produced is set, until the process
  // ends.
  void run(runtime_clock& clock);

  bool blink_on() const { return blink_on_; }
  std::uint8_t lock_keys() const { return lock_keys_.load(std::memory_order_relaxed); }

 private:
  // What the newest frame was made from; a frame is made only when this differs.
  struct frame_source {
    std::uint64_t changes = 0;
    int mode = 0;
    int cursor_row = 0;
    int cursor_column = 0;
    bool cursor_visible = false;
    bool blink_on = false;
    friend bool operator==(const frame_source&, const frame_source&) = default;
  };

  frame_source current_source() const;
  bool frame_needed(const frame_source& now) const;
  void produce_frame();
  void read_lock_keys();

  run_state& run_;
  frame_ring& ring_;
  std::atomic<std::uint8_t> lock_keys_{0};
  std::uint64_t passes_ = 0;
  bool ended_ = false;
  bool blink_on_ = true;
  bool produced_any_ = false;
  frame_source produced_from_;
  bool produced_uses_blink_ = false;
};

std::thread start_housekeeping_thread(housekeeping& keeper, runtime_clock& clock);

}  // namespace rt
