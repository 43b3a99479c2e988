#pragma once
// How a frame fits the window: always at the window's top left; at its own size when the
// window holds it, the rest of the window black; else made smaller, its proportions kept,
// so that the whole screen stays on view in a window that a window manager holds smaller
// than the frame.

namespace rt {

struct picture_size {
  int width = 0;  // pixels
  int height = 0;

  bool operator==(const picture_size&) const = default;
};

// The size the frame is drawn at in the window; at least one of its sides is the
// window's when the frame is made smaller.
picture_size fit_frame(picture_size window, picture_size frame);

}  // namespace rt
