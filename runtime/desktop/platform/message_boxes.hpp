#pragma once
// The real modal boxes: SDL2's message box, which opens its own X connection, so that the
// program thread can show it while the main thread keeps drawing the window. Without a
// display a box goes to standard error and a Yes/No box counts as No.

#include "runtime/core/state/host.hpp"

namespace rt::platform {

class sdl_message_boxes final : public message_boxes {
 public:
  // Enter picks Yes; closing the box counts as No.
  bool ask_yes_no(std::string_view caption, std::string_view text) override;
  // Enter and Esc both press OK.
  void show_ok(std::string_view caption, std::string_view text) override;
};

}  // namespace rt::platform
