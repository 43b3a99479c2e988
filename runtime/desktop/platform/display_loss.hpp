#pragma once
// The end of the run when the X display goes away (the server ends, or the window's
// connection is killed): on every X connection of the process, the FreeGLUT window's, the
// key watch's, the lock keys' and the message boxes', the X library's own handling would
// call exit() while the program thread still runs.

struct _XDisplay;

namespace rt::platform {

class exiting_process;

// From then on a lost connection ends the process through `process`, which must outlive
// it (end_for_lost_display). A message box runs in a process of its own: there the loss
// only ends that process.
void end_run_on_display_loss(exiting_process& process);
// The same for `display` where the X library lets a connection choose the end of its own
// lost-connection handling, in case another library replaced the handler above.
void end_run_on_loss_of(_XDisplay* display);

}  // namespace rt::platform
