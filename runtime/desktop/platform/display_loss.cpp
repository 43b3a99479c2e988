/*
 * Installs an X I/O error handler that sends a lost connection to the stored exiting_process, but
 * only in the process that installed it. A child process, or a loss before setup, ends at once
 * with _exit(1).
 */
#include "display_loss.hpp"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>

#include "process_exit.hpp"

namespace rt::platform {

namespace {

std::atomic<exiting_process*> ending_process{nullptr};
// The pid check tells a forked message-box process, which inherits the handler, from the run's own
// process.
pid_t run_process_id = 0;

[[noreturn]] void on_display_lost(Display* display) {
  exiting_process* process = ending_process.load();
  // A message box's own process, or a run not yet set up: nothing else to end.
  if (process == nullptr || getpid() != run_process_id) _exit(1);
  process->end_for_lost_display(display != nullptr ? DisplayString(display) : "");
}

// on_display_lost never returns, so the int result is never produced.
int io_error_handler(Display* display) { on_display_lost(display); }

#if defined(HAVE_X_IO_ERROR_EXIT_HANDLER)
void io_error_exit_handler(Display* display, void*) { on_display_lost(display); }
#endif

}  // namespace

void end_run_on_display_loss(exiting_process& process) {
  run_process_id = getpid();
  ending_process.store(&process);
  XSetIOErrorHandler(io_error_handler);
}

void end_run_on_loss_of(_XDisplay* display) {
#if defined(HAVE_X_IO_ERROR_EXIT_HANDLER)
  if (display != nullptr) XSetIOErrorExitHandler(display, io_error_exit_handler, nullptr);
#else
  (void)display;
#endif
}

}  // namespace rt::platform
