#include "housekeeping.hpp"

namespace rt {

housekeeping::housekeeping(run_state& run, frame_ring& ring) : run_(run), ring_(ring) { read_lock_keys(); }

bool housekeeping::pass() {
  run_signals& signals = run_.signals;
  if (ended_) return false;
  if (advance_shutdown(run_, all_threads_stopped)) {
    table_close_all(run_.files);
    ended_ = true;
    run_.host->end_process_now();
    return false;
  }

  ++passes_;
  if (passes_ % passes_per_frame == 0) {
    const std::uint64_t frame_pass = passes_ / passes_per_frame;
    if (frame_pass % frame_passes_per_blink == 0) {
      blink_on_ = !blink_on_;
      read_lock_keys();
    }
    if (!frames_on_hold(signals)) produce_frame();
    signals.frames_taken.fetch_add(1, std::memory_order_release);
  }
  // Granted after the frame, so that a program that changes screens often still gets
  // frames between its changes.
  grant_frame_hold(signals);
  return true;
}

void housekeeping::run(runtime_clock& clock) {
  run_.signals.frames_produced.store(true);
  while (pass()) {
    clock.sleep_ms(first_sleep_ms);
    clock.sleep_ms(second_sleep_ms);
  }
  run_.signals.frames_produced.store(false);
}

housekeeping::frame_source housekeeping::current_source() const {
  const screen_state& screen = run_.screen;
  constexpr auto relaxed = std::memory_order_relaxed;
  return {screen.changes.load(std::memory_order_acquire),  // see screen_state::note_change
          screen.mode.load(relaxed),
          screen.cursor_row.load(relaxed),
          screen.cursor_column.load(relaxed),
          screen.cursor_visible.load(relaxed),
          blink_on_};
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
  lock_keys_.store(run_.host->read_lock_keys(), std::memory_order_relaxed);
}

std::thread start_housekeeping_thread(housekeeping& keeper, runtime_clock& clock) {
  return std::thread([&keeper, &clock] { keeper.run(clock); });
}

}  // namespace rt
