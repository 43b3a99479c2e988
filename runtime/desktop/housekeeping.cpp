#include "housekeeping.hpp"

#include <utility>

namespace rt {

housekeeping::housekeeping(run_state& run, frame_ring& ring, lock_key_reader read_lock_keys)
    : run_(run), ring_(ring), read_lock_keys_(std::move(read_lock_keys)) {
  this->read_lock_keys();
}

bool housekeeping::pass() {
  shared_words& words = run_.words;
  if (ended_) return false;
  if (!words.exit_requested.load() && (words.close_request.load() || words.program_finished.load())) {
    request_exit(run_);
  }
  if (words.exit_requested.load() && (words.stop_mask.load() & all_threads_stopped) == all_threads_stopped) {
    close_file();
    ended_ = true;
    run_.process->end_process_now();
    return false;
  }

  ++passes_;
  if (passes_ % passes_per_frame == 0) {
    const std::uint64_t frame_pass = passes_ / passes_per_frame;
    if (frame_pass % frame_passes_per_blink == 0) {
      blink_on_ = !blink_on_;
      read_lock_keys();
    }
    if (words.display_lock.load() != display_granted) produce_frame();
    words.frames_taken.fetch_add(1, std::memory_order_release);
  }
  // Granted after the frame, so that a program that changes screens often still gets
  // frames between its changes.
  int requested = display_requested;
  words.display_lock.compare_exchange_strong(requested, display_granted);
  return true;
}

void housekeeping::run(runtime_clock& clock) {
  run_.words.frames_produced.store(true);
  while (pass()) {
    clock.sleep_ms(first_sleep_ms);
    clock.sleep_ms(second_sleep_ms);
  }
  run_.words.frames_produced.store(false);
}

housekeeping::frame_source housekeeping::current_source() const {
  const screen_state& screen = run_.screen;
  constexpr auto relaxed = std::memory_order_relaxed;
  return {screen.changes.load(relaxed),        screen.mode.load(relaxed),
          screen.cursor_row.load(relaxed),     screen.cursor_column.load(relaxed),
          screen.cursor_visible.load(relaxed), blink_on_};
}

bool housekeeping::frame_needed(const frame_source& now) const {
  if (!produced_any_) return true;
  frame_source before = produced_from_;
  // A phase change alone matters only to a picture with something blinking.
  if (!produced_uses_blink_) before.blink_on = now.blink_on;
  return !(before == now);
}

void housekeeping::produce_frame() {
  // Read before the page, so that a change made while the frame is drawn makes another.
  const frame_source now = current_source();
  ring_.release_superseded();
  if (!frame_needed(now)) return;
  frame* image = ring_.next_to_fill();
  if (image == nullptr) return;
  produced_uses_blink_ = render_frame(run_.screen, blink_on_, *image);
  ring_.publish();
  produced_from_ = now;
  produced_any_ = true;
}

void housekeeping::read_lock_keys() {
  if (read_lock_keys_) lock_keys_.store(read_lock_keys_(), std::memory_order_relaxed);
}

std::thread start_housekeeping_thread(housekeeping& keeper, runtime_clock& clock) {
  return std::thread([&keeper, &clock] { keeper.run(clock); });
}

}  // namespace rt
