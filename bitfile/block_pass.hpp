#pragma once
// The loop of both passes over their items (mode A: bytes, mode B: groups of eight bit
// characters), converted in blocks and shown at the pace of the frames.
//
// The user sees the byte display only in the frames that the housekeeping thread takes
// about every 32 ms, so it is written for the item just converted only when a frame was
// taken since it was last written, and after the first item, so that a pass's first frame
// shows one. Since every value of the display is written over in place and the item's
// number only grows, each page written this way is the page that the per-item statements
// leave after that item. The one exception, mode B's short last group, is dealt with
// where it is shown (base2_to_ascii.cpp).

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>

#include "runtime/core/statements/statement_check.hpp"

namespace bitfile {

// The frame count after which a pass wrote the display that the page shows, while the
// page stays as that write left it; no_display_yet before the first and while the pass
// writes on the page. A test that takes frames itself reads it to know when the page holds
// a whole display (the fence orders the mark before the writes that follow it).
using display_frame = std::atomic<std::uint64_t>;
inline constexpr std::uint64_t no_display_yet = std::numeric_limits<std::uint64_t>::max();

inline void mark_page_being_written(display_frame& shown_at) {
  shown_at.store(no_display_yet, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
}

// Runs convert(first, end) over the items first .. end - 1 of 1 .. count in blocks of
// `block_items`, the first item alone, and show(item) for the last item of a block when
// its display is due. The per-statement check runs between blocks, after the display:
// with an event pending (Pause, the end of the run) the display of the item just converted
// is begun, so that the event acts at that display's first statement, as it would in the
// per-item statements; a pass paused there still shows the display before, since that
// statement only moves the cursor. The run's after_block hook runs after each block's
// conversion and before that choice, so that an event it raises acts as one that came
// during the block.
template <class convert_items, class show_item>
void convert_in_blocks(std::int64_t count, std::int64_t block_items, display_frame& shown_at, convert_items convert,
                       show_item show) {
  mark_page_being_written(shown_at);
  std::int64_t blocks_done = 0;
  for (std::int64_t first = 1; first <= count;) {
    const std::int64_t end = first == 1 ? 2 : std::min(first + block_items, count + 1);
    convert(first, end);
    rt::note_block_done(++blocks_done);
    const std::uint64_t frame = rt::frames_taken();
    if (frame != shown_at.load(std::memory_order_relaxed) || rt::check_due()) {
      mark_page_being_written(shown_at);
      show(end - 1);
      shown_at.store(frame, std::memory_order_release);
    }
    rt::end_statement();
    first = end;
  }
}

}  // namespace bitfile
