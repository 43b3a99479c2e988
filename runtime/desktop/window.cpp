#include "window.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <deque>
#include <string_view>
#include <thread>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include "frame_fit.hpp"
#include "platform/display_loss.hpp"
#include "typed_keys.hpp"
#include "window_manager_hints.hpp"
// For XESetWireToEvent; it defines min and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace rt {

// The key table holds FreeGLUT's special-key numbers without depending on FreeGLUT.
static_assert(int(special_key::f1) == GLUT_KEY_F1 && int(special_key::f12) == GLUT_KEY_F12);
static_assert(int(special_key::left) == GLUT_KEY_LEFT && int(special_key::insert) == GLUT_KEY_INSERT);
static_assert(int(special_key::num_lock) == GLUT_KEY_NUM_LOCK && int(special_key::begin) == GLUT_KEY_BEGIN);
static_assert(int(special_key::delete_key) == GLUT_KEY_DELETE);
static_assert(int(special_key::shift_left) == GLUT_KEY_SHIFT_L && int(special_key::alt_right) == GLUT_KEY_ALT_R);

namespace {

using clock_type = std::chrono::steady_clock;
using wire_converter = Bool (*)(Display*, XEvent*, xEvent*);

enum hold_state : int { running, hold_requested, held };

}  // namespace

struct window_state {
  run_state& run;
  frame_ring& ring;
  Display* display = nullptr;    // FreeGLUT's connection
  Window window = 0;
  Display* key_watch = nullptr;  // the second connection, that watches for Pause and Break
  bool key_watch_readable = true;  // its socket may hold events: worth reading
  Atom wm_protocols = 0;
  Atom wm_delete_window = 0;
  KeyCode pause_keycode = 0;
  KeyCode break_keycode = 0;
  wire_converter convert_client_message = nullptr;
  wire_converter convert_key_press = nullptr;
  wire_converter convert_expose = nullptr;
  // The window's key presses, taken off FreeGLUT's connection in the order they came, for
  // the loop to turn into key texts: FreeGLUT types each key alone, where a dead key must
  // combine with the next. A deque, whose elements stay where they are while more come.
  std::deque<XKeyEvent> key_presses;
  typed_keys keys;
  // The window lost its picture (uncovered, moved on screen or resized): the newest frame
  // is drawn again even if it was drawn already.
  bool picture_lost = false;
  int width = first_window_width;  // the window's size as the last reshape gave it
  int height = first_window_height;
  int asked_width = first_window_width;  // the size last asked for: the screen's, once a frame came
  int asked_height = first_window_height;
  clock_type::time_point next_redraw{};
  const std::thread::id main_thread = std::this_thread::get_id();
  std::atomic<int> hold{running};

  window_state(run_state& r, frame_ring& f) : run(r), ring(f) {}

  void create_window();
  void watch_for_events_before_freeglut();
  void open_key_watch();
  void ask_for_size(int new_width, int new_height);

  // Callbacks.
  void redraw();
  void reshaped(int new_width, int new_height);
  void redraw_due();
  bool redraw_has_work();

  // The keys typed; Pause, Ctrl+Break and the close button.
  void deliver_key_presses();
  void take_key_watch_events();
  bool is_close_request(const XEvent& event) const;
  bool filter_client_message(const XEvent& event);
  bool filter_key_press(const XEvent& event);

  void wait_for_events();
  [[noreturn]] void stay_held();
};

namespace {

// The window whose events the converters below filter. The X library gives its event
// converters no room for a pointer of their own.
window_state* filtering = nullptr;

// The modifiers as FreeGLUT reads them off a key event.
key_modifiers modifiers_of(const XKeyEvent& event) {
  return {(event.state & ShiftMask) != 0, (event.state & ControlMask) != 0, (event.state & Mod1Mask) != 0};
}

window_state& self(void* data) { return *static_cast<window_state*>(data); }

void on_display(void* data) { self(data).redraw(); }
void on_reshape(int width, int height, void* data) { self(data).reshaped(width, height); }
void on_timer(int, void* data) { self(data).redraw_due(); }

// Converters for FreeGLUT's connection: they run as the X library reads an event off the
// connection, before it is queued, and an event they refuse never reaches FreeGLUT.
Bool filtered_client_message(Display* display, XEvent* event, xEvent* wire) {
  if (!filtering->convert_client_message(display, event, wire)) return False;
  return filtering->filter_client_message(*event) ? True : False;
}
Bool filtered_key_press(Display* display, XEvent* event, xEvent* wire) {
  if (!filtering->convert_key_press(display, event, wire)) return False;
  return filtering->filter_key_press(*event) ? True : False;
}
Bool noted_expose(Display* display, XEvent* event, xEvent* wire) {
  if (!filtering->convert_expose(display, event, wire)) return False;
  if (event->xexpose.window == filtering->window) filtering->picture_lost = true;
  return True;
}

Bool queued_close_request(Display*, XEvent* event, XPointer window) {
  return reinterpret_cast<window_state*>(window)->is_close_request(*event) ? True : False;
}

}  // namespace

void window_state::create_window() {
  // FreeGLUT's own messages (a display it cannot open) name the program.
  int argc = 1;
  char* argv[] = {program_invocation_short_name, nullptr};
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(first_window_width, first_window_height);
  glutCreateWindow(window_title);
  display = glXGetCurrentDisplay();
  window = glXGetCurrentDrawable();
  platform::end_run_on_loss_of(display);
  // FreeGLUT maps the window as it makes it, before its hints are set.
  withdraw(display, window);
  set_fixed_size(display, window, first_window_width, first_window_height);
  name_after_program(display, window, program_invocation_short_name);
  XMapWindow(display, window);

  for (const GLenum capability : {GL_TEXTURE_2D, GL_ALPHA_TEST, GL_BLEND, GL_COLOR_MATERIAL,
                                  GL_DEPTH_TEST, GL_LIGHTING}) {
    glDisable(capability);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

  glutDisplayFuncUcall(on_display, this);
  glutReshapeFuncUcall(on_reshape, this);
  watch_for_events_before_freeglut();
  open_key_watch();
  redraw_due();
}

void window_state::watch_for_events_before_freeglut() {
  wm_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  wm_delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  pause_keycode = XKeysymToKeycode(display, XK_Pause);
  break_keycode = XKeysymToKeycode(display, XK_Break);
  filtering = this;
  convert_client_message = XESetWireToEvent(display, ClientMessage, filtered_client_message);
  convert_key_press = XESetWireToEvent(display, KeyPress, filtered_key_press);
  convert_expose = XESetWireToEvent(display, Expose, noted_expose);
  // A close request may have been queued before the converters were in place.
  XEvent event;
  while (XCheckIfEvent(display, &event, queued_close_request, reinterpret_cast<XPointer>(this))) {
    press_close_button(run);
  }
}

// X lets several clients select key events on one window; this one sees Pause and Break,
// which FreeGLUT has no callback for.
void window_state::open_key_watch() {
  key_watch = XOpenDisplay(nullptr);
  if (key_watch == nullptr) return;
  platform::end_run_on_loss_of(key_watch);
  XSelectInput(key_watch, window, KeyPressMask);
  XFlush(key_watch);
}

// The hints first, so that the window manager lets the window take the new size. A window
// held fullscreen or maximized is resized once it is let go (see reshaped).
void window_state::ask_for_size(int new_width, int new_height) {
  asked_width = new_width;
  asked_height = new_height;
  set_fixed_size(display, window, new_width, new_height);
  if (!held_at_its_size(display, window)) glutReshapeWindow(new_width, new_height);
}

// The newest frame is drawn once, and again when the window lost its picture; a frame of
// another size than the screen's asks for its size and is drawn at the next redraw,
// whatever size the window then has: made smaller in a window held smaller than it. While
// paused the picture stays as it is.
void window_state::redraw() {
  if (program_paused(run)) return;
  const int slot = ring.newest_for_redraw();
  if (slot < 0) return;
  const frame& image = ring.frame_at(slot);
  if (image.width != asked_width || image.height != asked_height) {
    ask_for_size(image.width, image.height);
    return;
  }
  if (ring.is_drawn(slot) && !picture_lost) return;
  picture_lost = false;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const picture_size drawn = fit_frame({width, height}, {image.width, image.height});
  glRasterPos2i(0, 0);
  glPixelZoom(float(drawn.width) / float(image.width), -float(drawn.height) / float(image.height));
  glDrawPixels(image.width, image.height, GL_BGRA, GL_UNSIGNED_BYTE, image.pixels.data());
  glutSwapBuffers();
  ring.mark_drawn(slot);
}

// A window of another size than asked for shows the frame fitted to it (see frame_fit.hpp)
// and asks once for the screen's size again; a tiling window manager keeps the size of its
// tile. Never while held fullscreen or maximized: asked then, a window manager takes the
// window's place to be where it stood while held, and drops it there after.
void window_state::reshaped(int new_width, int new_height) {
  width = new_width;
  height = new_height;
  glViewport(0, 0, new_width, new_height);
  picture_lost = true;
  if ((new_width != asked_width || new_height != asked_height) && !held_at_its_size(display, window)) {
    glutReshapeWindow(asked_width, asked_height);
  }
}

// Outside the converters, which run inside the X library's reads: the lookup may ask the
// server for the keyboard's map, and read more key presses while it waits.
void window_state::deliver_key_presses() {
  while (!key_presses.empty()) {
    XKeyEvent& event = key_presses.front();
    char latin1[32];
    KeySym keysym = NoSymbol;
    const int length = XLookupString(&event, latin1, sizeof latin1, &keysym, nullptr);
    const key_press press{std::uint32_t(keysym), std::string_view(latin1, std::size_t(std::max(length, 0))),
                          modifiers_of(event)};
    for (const key_text& text : keys.press(press)) deliver_key(run, text);
    key_presses.pop_front();
  }
}

// FreeGLUT's redraw costs a switch of the current context even when it would draw nothing,
// so it is asked for only when the redraw will act.
void window_state::redraw_due() {
  if (redraw_has_work()) glutPostRedisplay();
  glutTimerFuncUcall(redraw_interval_ms, on_timer, 0, this);
  next_redraw = clock_type::now() + std::chrono::milliseconds(redraw_interval_ms);
}

bool window_state::redraw_has_work() {
  if (program_paused(run)) return false;
  const int slot = ring.newest_for_redraw();
  if (slot < 0) return false;
  const frame& image = ring.frame_at(slot);
  return !ring.is_drawn(slot) || picture_lost || image.width != asked_width || image.height != asked_height;
}

void window_state::take_key_watch_events() {
  if (key_watch == nullptr) return;
  if (!key_watch_readable && XEventsQueued(key_watch, QueuedAlready) == 0) return;
  key_watch_readable = false;
  while (XPending(key_watch) > 0) {
    XEvent event;
    XNextEvent(key_watch, &event);
    if (event.type != KeyPress) continue;
    const KeySym key = XLookupKeysym(&event.xkey, 0);
    const bool control = (event.xkey.state & ControlMask) != 0;
    if (key == XK_Break || (key == XK_Pause && control)) {
      press_ctrl_break(run);
    } else if (key == XK_Pause) {
      pause_program(run);
    }
  }
}

bool window_state::is_close_request(const XEvent& event) const {
  const XClientMessageEvent& message = event.xclient;
  return event.type == ClientMessage && message.window == window &&
         message.message_type == wm_protocols && message.format == 32 &&
         Atom(message.data.l[0]) == wm_delete_window;
}

// The close button: the window stays, the run ends.
bool window_state::filter_client_message(const XEvent& event) {
  const bool close = is_close_request(event);
  if (close) press_close_button(run);
  return !close;
}

// While paused, the first key other than Pause and Break ends the pause and goes no further.
// Every other key press of the window is kept for deliver_key_presses; none reaches FreeGLUT.
bool window_state::filter_key_press(const XEvent& event) {
  if (event.xkey.window != window) return true;
  const KeyCode key = KeyCode(event.xkey.keycode);
  if (program_paused(run) && key != pause_keycode && key != break_keycode) {
    resume_program(run);
  } else {
    key_presses.push_back(event.xkey);
  }
  return false;
}

// Sleeps until an event arrives on either connection or the next redraw is due.
void window_state::wait_for_events() {
  XFlush(display);  // which may read key presses as well
  if (!key_presses.empty() || XEventsQueued(display, QueuedAlready) > 0) return;
  std::array<pollfd, 2> connections{{{ConnectionNumber(display), POLLIN, 0}, {-1, POLLIN, 0}}};
  if (key_watch != nullptr) {
    if (XEventsQueued(key_watch, QueuedAlready) > 0) return;
    connections[1].fd = ConnectionNumber(key_watch);
  }
  const auto remaining = std::chrono::duration<double, std::milli>(next_redraw - clock_type::now());
  const int timeout = remaining.count() > 0 ? int(std::ceil(remaining.count())) : 0;
  poll(connections.data(), connections.size(), timeout);
  key_watch_readable = (connections[1].revents & POLLIN) != 0;
}

void window_state::stay_held() {
  hold.store(held);
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

program_window::program_window(run_state& run, frame_ring& ring)
    : state_(std::make_unique<window_state>(run, ring)) {}

program_window::~program_window() = default;

void program_window::run_event_loop() {
  window_state& s = *state_;
  if (s.hold.load() == hold_requested) s.stay_held();
  s.create_window();
  for (;;) {
    if (s.hold.load() == hold_requested) s.stay_held();
    s.take_key_watch_events();
    glutMainLoopEvent();
    s.deliver_key_presses();
    s.wait_for_events();
  }
}

bool program_window::hold_for_exit() {
  window_state& s = *state_;
  if (std::this_thread::get_id() == s.main_thread) return true;
  int expected = running;
  s.hold.compare_exchange_strong(expected, hold_requested);
  const auto deadline = clock_type::now() + std::chrono::seconds(5);
  while (s.hold.load() != held && clock_type::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return s.hold.load() == held;
}

}  // namespace rt
