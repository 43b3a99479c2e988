#include "window_manager_hints.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace rt {

namespace {

constexpr auto longest_withdrawal = std::chrono::seconds(2);

// The property `name` of the window as format-32 items (Xlib hands them over as longs);
// empty when the window has none.
std::vector<long> long_items(Display* display, Window window, const char* name, Atom type) {
  Atom actual_type = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  std::vector<long> items;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False, type,
                         &actual_type, &format, &count, &left, &data) == Success &&
      data != nullptr && format == 32) {
    const long* first = reinterpret_cast<const long*>(data);
    items.assign(first, first + count);
  }
  if (data != nullptr) XFree(data);
  return items;
}

// A reparenting window manager keeps the window inside a frame of its own while it
// manages it, and every window manager marks a window it manages in WM_STATE.
bool managed_by_window_manager(Display* display, Window window) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return false;
  if (children != nullptr) XFree(children);
  if (parent != root) return true;
  const std::vector<long> state =
      long_items(display, window, "WM_STATE", XInternAtom(display, "WM_STATE", False));
  return !state.empty() && state[0] != WithdrawnState;
}

}  // namespace

void set_fixed_size(Display* display, Window window, int width, int height) {
  XSizeHints hints{};
  hints.flags = PMinSize | PMaxSize;
  hints.min_width = hints.max_width = width;
  hints.min_height = hints.max_height = height;
  XSetWMNormalHints(display, window, &hints);
}

void name_after_program(Display* display, Window window, std::string_view program) {
  std::string instance(program);
  std::string class_name = instance;
  if (!class_name.empty()) class_name[0] = char(std::toupper(static_cast<unsigned char>(class_name[0])));
  XClassHint class_hint{instance.data(), class_name.data()};
  XSetClassHint(display, window, &class_hint);

  // The hints FreeGLUT set (the initial state) stay.
  XWMHints hints{};
  if (XWMHints* set = XGetWMHints(display, window); set != nullptr) {
    hints = *set;
    XFree(set);
  }
  hints.flags |= InputHint;
  hints.input = True;
  XSetWMHints(display, window, &hints);
}

void withdraw(Display* display, Window window) {
  XWithdrawWindow(display, window, DefaultScreen(display));
  // A map before the window manager has let the window go would map it inside the frame
  // it is about to drop, where no window manager sees it.
  const auto deadline = std::chrono::steady_clock::now() + longest_withdrawal;
  while (managed_by_window_manager(display, window) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool held_at_its_size(Display* display, Window window) {
  const std::vector<long> states = long_items(display, window, "_NET_WM_STATE", XA_ATOM);
  for (const char* held : {"_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_MAXIMIZED_VERT",
                           "_NET_WM_STATE_MAXIMIZED_HORZ"}) {
    const long state = long(XInternAtom(display, held, False));
    if (std::find(states.begin(), states.end(), state) != states.end()) return true;
  }
  return false;
}

}  // namespace rt
