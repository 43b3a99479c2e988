#pragma once
// The frame handshake over display_lock: a change of screen mode holds the frame producer
// off, so that no frame is made from a page half way between the two screens. The program
// thread holds frames around the change; the producer grants a request once its frame is
// done and makes none while granted.

#include "clock.hpp"
#include "run_signals.hpp"

namespace rt {

// Held by the program thread for the length of a change. Without a frame producer the
// change goes ahead at once; the wait gives up when the run is ending, since the
// producer then waits for this thread and will grant nothing.
class frames_held {
 public:
  frames_held(run_signals& signals, runtime_clock& clock);
  ~frames_held();
  frames_held(const frames_held&) = delete;
  frames_held& operator=(const frames_held&) = delete;

 private:
  run_signals& signals_;
  bool held_;
};

// The producer's side: whether a change holds frames now, and the grant of a waiting
// request.
bool frames_on_hold(const run_signals& signals);
void grant_frame_hold(run_signals& signals);

}  // namespace rt
