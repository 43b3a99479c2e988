/*
 * Connects the screen statements to the page model. Each wrapper fetches the active run's screen
 * and, where it can fail, skips its work while an error is pending. A false result from the page
 * becomes illegal_function_call through refuse_unless. Mode changes go through switch_screen,
 * which keeps frames from being made while page_make_fresh rebuilds the page.
 */
#include "screen.hpp"

#include "errors.hpp"
#include "runtime/core/state/frame_handshake.hpp"
#include "runtime/core/state/run.hpp"

namespace rt {

namespace {

screen_state& screen() { return active_run().screen; }

bool on_text_screen(const screen_state& s) { return s.mode.load(std::memory_order_relaxed) == text_screen; }

// Error 5 when the page refused the values.
void refuse_unless(bool done) {
  if (!done) raise_error(illegal_function_call);
}

// A fresh screen of the mode, made while no frame is made from the page.
void switch_screen(int mode) {
  run_state& run = active_run();
  // Held for the whole rebuild, released when the guard leaves scope.
  const frames_held held(run.signals, run.clock());
  page_make_fresh(run.screen, mode);
}

}  // namespace

void set_screen_mode(int mode) {
  if (error_pending()) return;
  if (mode != text_screen && mode != picture_screen) return raise_error(illegal_function_call);
  // Returning here keeps the cursor, window and colours of the current page.
  if (screen().mode.load(std::memory_order_relaxed) == mode) return;
  switch_screen(mode);
}

void reset_screen() {
  // No pending-error test: the reset runs even after a failed statement.
  if (on_text_screen(screen())) {
    page_reset_colours(screen());
  } else {
    switch_screen(text_screen);
  }
}

void set_text_window() {
  screen_state& s = screen();
  // The whole screen is always a valid band, so the page's result is not checked.
  page_set_window(s, 1, s.rows());
}

void set_text_window(int top, int bottom) {
  if (error_pending()) return;
  refuse_unless(page_set_window(screen(), top, bottom));
}

void clear_screen() { page_clear(screen()); }

void locate_cursor(int row, int column, std::optional<bool> visible) {
  if (error_pending()) return;
  refuse_unless(page_locate(screen(), row, column, visible));
}

int cursor_row() { return page_next_row(screen()); }

int cursor_column() { return page_next_column(screen()); }

void set_color(int foreground) {
  if (error_pending()) return;
  refuse_unless(page_set_colours(screen(), foreground, std::nullopt));
}

void set_color(int foreground, int background) {
  if (error_pending()) return;
  refuse_unless(page_set_colours(screen(), foreground, background));
}

void print_string(std::string_view text, line_end end) { page_print(screen(), text, end); }

void wrap_before_print(std::string_view text) { page_wrap_before(screen(), text); }

void set_pixel(double x, double y, std::optional<int> color) {
  if (error_pending()) return;
  // The colour is range-checked here, before the page sees the point.
  if (color && (*color < 0 || *color > colour_limit)) return raise_error(illegal_function_call);
  screen_state& s = screen();
  // With no colour given, the point takes the current foreground.
  refuse_unless(page_plot(s, x, y, color.value_or(s.foreground)));
}

void reset_pixel(double x, double y) {
  if (error_pending()) return;
  screen_state& s = screen();
  // Resetting a pixel draws it in the current background colour.
  refuse_unless(page_plot(s, x, y, s.background));
}

std::int16_t read_pixel(double x, double y) {
  if (error_pending()) return 0;
  const std::optional<std::int16_t> colour = page_pixel(screen(), x, y);
  // When the page gives no colour, the error is raised and 0 is returned.
  if (!colour) raise_error(illegal_function_call);
  return colour.value_or(0);
}

}  // namespace rt
