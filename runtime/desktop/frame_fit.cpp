#include "frame_fit.hpp"

namespace rt {

picture_size fit_frame(picture_size window, picture_size frame) {
  if (frame.width <= window.width && frame.height <= window.height) return frame;
  // Rounded down, so that the picture never spills over the window's side.
  const long long by_width = 1LL * frame.height * window.width;
  const long long by_height = 1LL * frame.width * window.height;
  if (by_width <= by_height) return {window.width, int(by_width / frame.width)};
  return {int(by_height / frame.height), window.height};
}

}  // namespace rt
