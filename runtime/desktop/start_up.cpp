#include "start_up.hpp"

#include <X11/Xlib.h>
#include <cstdlib>
#include <optional>

#include "frames.hpp"
#include "housekeeping.hpp"
#include "platform/close_signals.hpp"
#include "platform/display_loss.hpp"
#include "platform/division_fault.hpp"
#include "platform/executable_folder.hpp"
#include "platform/file_size_limit.hpp"
#include "platform/lock_keys.hpp"
#include "platform/message_boxes.hpp"
#include "platform/process_exit.hpp"
#include "timer_thread.hpp"
#include "window.hpp"

namespace rt {

namespace {

// The desktop's services: the real clock, SDL's boxes, the end of the process (by exit, or
// after a lost display) and the X keyboard's lock keys.
class desktop_host final : public host {
 public:
  desktop_host(run_state& run, std::function<bool()> before_exit) : process_(run, std::move(before_exit)) {
    // Before the first X connection opens, which is the lock keys'.
    platform::end_run_on_display_loss(process_);
    lock_keys_.emplace();
  }

  runtime_clock& clock() override { return clock_; }
  message_boxes& boxes() override { return boxes_; }
  void end_process_now() override { process_.end_process_now(); }
  std::uint8_t read_lock_keys() override { return lock_keys_->read(); }

 private:
  real_clock clock_;
  platform::sdl_message_boxes boxes_;
  platform::exiting_process process_;
  std::optional<platform::x_lock_keys> lock_keys_;
};

}  // namespace

void run_program(main_routine routine) {
  // Threads besides the main one use X connections of their own: the lock keys and the
  // message boxes.
  XInitThreads();
  // A software renderer would wake a pool of rasterizer threads for every frame; one
  // 640-pixel-wide block gains nothing from them. Set before any thread starts.
  setenv("LP_NUM_THREADS", "0", /*overwrite=*/0);
  platform::change_to_executable_folder();

  // The whole run lives in this frame, which the end of the process never unwinds.
  run_state run;
  frame_ring ring;
  program_window window(run, ring);
  desktop_host desktop(run, [&window] { return window.hold_for_exit(); });
  run.host = &desktop;
  housekeeping keeper(run, ring);
  run.keyboard.clear();
  // The palette and the glyph set are compiled in, and run_state starts on the text screen.
  set_active_run(&run);
  platform::close_on_signals(run.signals.close_request);
  platform::catch_division_faults();
  platform::fail_writes_past_the_file_size_limit();

  // They run until the process ends; nothing joins them.
  start_program_thread(run, std::move(routine)).detach();
  start_timer_thread(run).detach();
  start_housekeeping_thread(keeper, desktop.clock()).detach();
  window.run_event_loop();
}

}  // namespace rt
