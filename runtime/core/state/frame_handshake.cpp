/*
 * The program thread's frames_held asks for a hold and waits for the producer's grant, then frees
 * it on destruction; the producer checks the hold and grants only a request that is pending.
 */
#include "frame_handshake.hpp"

namespace rt {

frames_held::frames_held(run_signals& signals, runtime_clock& clock)
    : signals_(signals), held_(signals.frames_produced.load()) {
  if (!held_) return;
  signals_.display_lock.store(display_requested);
  while (signals_.display_lock.load() != display_granted && !signals_.exit_requested.load()) {
    clock.sleep_ms(1);
  }
}

frames_held::~frames_held() {
  if (held_) signals_.display_lock.store(display_free);
}

bool frames_on_hold(const run_signals& signals) { return signals.display_lock.load() == display_granted; }

void grant_frame_hold(run_signals& signals) {
  display_lock_state requested = display_requested;
  // Only a pending request becomes granted, so a lock already free stays free.
  signals.display_lock.compare_exchange_strong(requested, display_granted);
}

}  // namespace rt
