/*
 * Shows error boxes through SDL_ShowMessageBox with Yes/No or OK buttons. When SDL cannot show
 * one, the text goes to standard error instead.
 */
#include "message_boxes.hpp"

#include <SDL.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>

namespace rt::platform {

namespace {

constexpr int yes_button = 1;
// OK and No share id 0; they are never in the same box.
constexpr int no_button = 0;
constexpr int ok_button = 0;

// The pressed button's id, or nothing when no box could be shown.
template <std::size_t count>
std::optional<int> show_box(std::string_view caption, std::string_view text,
                            const std::array<SDL_MessageBoxButtonData, count>& buttons) {
  // The views may lack a terminating null, and SDL takes C strings, so both are copied.
  const std::string title(caption);
  const std::string message(text);
  const SDL_MessageBoxData box{SDL_MESSAGEBOX_ERROR | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                               nullptr,
                               title.c_str(),
                               message.c_str(),
                               int(count),
                               buttons.data(),
                               nullptr};
  // Stays -1 if the box closes without a button, which ask_yes_no then counts as No.
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) return std::nullopt;
  return pressed;
}

// Without a display a box goes to standard error, and a Yes/No box counts as No.
void write_box(std::string_view caption, std::string_view text, const char* answer) {
  // %.*s prints each view by its size, since neither needs a terminating null.
  std::fprintf(stderr, "%.*s\n%.*s%s\n", int(caption.size()), caption.data(), int(text.size()),
               text.data(), answer);
}

}  // namespace

bool sdl_message_boxes::ask_yes_no(std::string_view caption, std::string_view text) {
  constexpr std::array<SDL_MessageBoxButtonData, 2> buttons{{
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, yes_button, "Yes"},
      {0, no_button, "No"},
  }};
  const std::optional<int> pressed = show_box(caption, text, buttons);
  if (!pressed) {
    write_box(caption, text, " [answered No]");
    return false;
  }
  // Any id but yes_button, including -1, gives false.
  return *pressed == yes_button;
}

void sdl_message_boxes::show_ok(std::string_view caption, std::string_view text) {
  constexpr std::array<SDL_MessageBoxButtonData, 1> buttons{{
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, ok_button, "OK"},
  }};
  if (!show_box(caption, text, buttons)) write_box(caption, text, "");
}

}  // namespace rt::platform
