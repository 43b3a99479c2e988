#pragma once
// Frames: the visible page turned into a 32-bit picture for the window, and the frame_ring
// through which the housekeeping thread hands frames to the main thread.
//
// The ring is lock-free with one writer per word: the housekeeping thread fills empty
// slots, publishes the newest and releases superseded frames; the main thread marks
// frames superseded and drawn.

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "runtime/core/state/page.hpp"

namespace rt {

struct frame {
  int width = 0;   // pixels: 640
  int height = 0;  // pixels: 400 on the text screen, 480 on the picture screen
  // Row-major from the top row. Each pixel is 0xAARRGGBB, so on this little-endian
  // machine its bytes lie in memory as B, G, R, A: what glDrawPixels takes as GL_BGRA.
  std::vector<std::uint32_t> pixels;
};

// Text-screen rows of a cell that the cursor fills: the VGA's underline cursor.
inline constexpr int cursor_first_row = 14;
inline constexpr int cursor_last_row = 15;

// Draws the visible page of `screen` into `into`. On the text screen a blinking cell shows
// its foreground only while `blink_on`, and a shown cursor is drawn only then. Returns
// whether the picture depends on the blink phase (a blinking cell or a shown cursor).
bool render_frame(const screen_state& screen, bool blink_on, frame& into);

class frame_ring {
 public:
  static constexpr int slot_count = 64;
  static constexpr int newest_kept = 4;  // frames never released, superseded or not

  // Housekeeping thread.
  // Releases every superseded frame but the four newest.
  void release_superseded();
  // The slot after the newest to draw a frame into; nullptr while it still holds a frame.
  frame* next_to_fill();
  // Makes the frame just drawn into next_to_fill()'s slot the newest.
  void publish();

  // Main thread, at each redraw: marks every frame older than the newest superseded and
  // returns the newest's slot, or -1 before the first frame.
  int newest_for_redraw();
  const frame& frame_at(int index) const { return slots_[index].image; }
  bool is_drawn(int index) const;
  void mark_drawn(int index);

  // Slots that hold a frame, for tests and benchmarks.
  int frames_held() const;

 private:
  enum slot_state : int { empty, ready, drawn, superseded };
  struct slot {
    std::atomic<int> state{empty};
    // Order of publication, 1 for the first frame. Written by the producer only while the
    // slot is empty, read by the main thread only while it holds a frame.
    std::uint64_t serial = 0;
    frame image;
  };

  std::array<slot, slot_count> slots_;
  std::atomic<int> newest_{-1};    // slot of the newest frame, -1 before the first
  std::uint64_t newest_serial_ = 0;  // producer's copy of the newest slot's serial
};

}  // namespace rt
