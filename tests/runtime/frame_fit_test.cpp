/*
 * Checks fit_frame, which scales a frame down to fit a window while keeping its width-to-height
 * ratio and never scales it up. PrintTo lets gtest show picture_size values in failure messages.
 */
#include "runtime/desktop/frame_fit.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace rt {
// Declared in rt so gtest finds it by argument-dependent lookup when it prints a picture_size.
void PrintTo(const picture_size& size, std::ostream* out) { *out << size.width << " x " << size.height; }
}  // namespace rt

namespace {

using rt::picture_size;

TEST(frame_fit, a_frame_is_made_smaller_only_to_fit_and_keeps_its_proportions) {
  struct fit_case {
    const char* name;
    picture_size window;
    picture_size frame;
    picture_size expected;
  };
  // Where the scaled side comes out fractional, the expected value drops the fraction: a 640 by
  // 479 window gives 640*479/480 = 638.67, so 638.
  const fit_case cases[] = {
      {"the window of the frame's size", {640, 400}, {640, 400}, {640, 400}},
      {"fullscreen", {1280, 1024}, {640, 480}, {640, 480}},
      {"a tile wider than the frame, as tall", {1266, 480}, {640, 480}, {640, 480}},
      // awesome and bspwm keep a maximised window at its size before the viewer.
      {"held at the text screen's size", {640, 400}, {640, 480}, {533, 400}},
      {"awesome's fullscreen with a title bar", {640, 424}, {640, 480}, {565, 424}},
      {"narrower, taller", {320, 1024}, {640, 480}, {320, 240}},
      {"wider, lower", {1280, 240}, {640, 480}, {320, 240}},
      {"narrower by one pixel", {639, 480}, {640, 480}, {639, 479}},
      {"lower by one pixel", {640, 479}, {640, 480}, {638, 479}},
      {"half in both", {320, 200}, {640, 400}, {320, 200}},
      {"no room", {0, 0}, {640, 400}, {0, 0}},
  };
  for (const fit_case& c : cases) EXPECT_EQ(rt::fit_frame(c.window, c.frame), c.expected) << c.name;
}

}  // namespace
