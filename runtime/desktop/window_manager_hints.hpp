#pragma once
// What a window manager reads of the program's window: the fixed size, the program's name
// and class, and whether it takes the keyboard focus; the withdrawal that lets the window
// be mapped again with all of them in place (a window manager decides as it first takes a
// window on whether it tiles it or lets it float, from the hints it finds then); and what
// the window manager says of the window's size.
//
// Called on the thread that owns the window's connection.

#include <X11/Xlib.h>

#include <string_view>

namespace rt {

// Minimum and maximum size alike leave the window no sizing border.
void set_fixed_size(Display* display, Window window, int width, int height);

// WM_CLASS: `program` as instance and, capitalised, as class, so that taskbars group the
// window and window rules match it; and WM_HINTS input = True.
void name_after_program(Display* display, Window window, std::string_view program);

// Unmaps the window and waits until the window manager, if there is one, has let it go,
// so that a later map is a new one that it takes on afresh. Waits two seconds at most.
void withdraw(Display* display, Window window);

// Whether the window manager holds the window fullscreen or maximized, at a size of its
// own that it gives back when it lets go.
bool held_at_its_size(Display* display, Window window);

}  // namespace rt
