/*
 * Runs a program with no window and lets a test drive it and read its state. The constructor makes
 * the run active and starts the program thread. It then starts a housekeeping thread that waits
 * out the shutdown, closes the run's files and sets ended_. Keys reach the run's keyboard buffer
 * through push_when_room or press_now. wait_idle polls the buffer, the pause state and the virtual
 * clock until the program blocks. row_text and screen_dump read the shared screen; on a picture
 * screen they match each cell's lit pixels against glyph_rows to recover its character.
 */
#include "headless_run.hpp"

#include <sstream>

#include "runtime/core/state/glyphs.hpp"

namespace rt::harness {

namespace {

// Every polling loop here sleeps this long between checks, in real time.
constexpr auto poll_interval = std::chrono::milliseconds(1);

// The character whose glyph a picture-screen cell shows (lit = any colour but 0), or '?'.
char decode_picture_cell(const screen_state& screen, int row, int column) {
  // Each glyph row is packed into one byte with the leftmost pixel as the high bit, so the whole
  // cell can be compared byte for byte against glyph_rows.
  std::array<std::uint8_t, glyph_height> lit{};
  for (int y = 0; y < glyph_height; ++y) {
    for (int x = 0; x < glyph_width; ++x) {
      // Row and column are 1-based; for example, row 2, column 3 at y = 0, x = 0 gives
      // glyph_height * picture_width + 2 * glyph_width.
      const int index = ((row - 1) * glyph_height + y) * picture_width + (column - 1) * glyph_width + x;
      if (screen.pixels[index].load(std::memory_order_relaxed) != 0) lit[y] |= std::uint8_t(0x80 >> x);
    }
  }
  // This is a linear search over all 256 codes, and the first match wins. A cell that matches code
  // 0's glyph reads as a space rather than a NUL byte.
  for (int code = 0; code < 256; ++code) {
    if (std::equal(lit.begin(), lit.end(), glyph_rows.begin() + code * glyph_height)) {
      return code == 0 ? ' ' : char(code);
    }
  }
  return '?';
}

}  // namespace

bool recorded_boxes::ask_yes_no(std::string_view caption, std::string_view text) {
  shown.push_back({std::string(caption), std::string(text), true});
  return answer;
}

void recorded_boxes::show_ok(std::string_view caption, std::string_view text) {
  shown.push_back({std::string(caption), std::string(text), false});
}

// The host and the directory are set, and the run is made active, before the program thread
// starts, so that thread starts with them in place.
headless_run::headless_run(main_routine routine, std::filesystem::path directory) {
  run_.host = this;
  run_.files.directory = directory.string();
  set_active_run(&run_);
  program_ = start_program_thread(run_, std::move(routine));
  // The housekeeping thread runs shut_down from the start and polls advance_shutdown until the
  // program thread reports that it has stopped.
  housekeeping_ = std::thread([this] { shut_down(); });
}

// close() returns only once ended() is true, so both joins follow a finished shutdown. The active
// run is cleared only after both threads are joined.
headless_run::~headless_run() {
  close();
  housekeeping_.join();
  program_.join();
  set_active_run(nullptr);
}

// The housekeeping thread's part in the shutdown, without frames and without ending the
// process.
void headless_run::shut_down() {
  while (!advance_shutdown(run_, program_thread_stopped)) std::this_thread::sleep_for(poll_interval);
  // Files are closed only after the shutdown has advanced to its end. ended_ is set afterwards, so
  // any poller that sees ended() also sees the files closed.
  table_close_all(run_.files);
  ended_.store(true);
}

// The process is not ended here; the flag is only recorded, for ended_by_critical_error.
void headless_run::end_process_now() { critical_end_ = true; }

void headless_run::push_when_room(std::optional<key_text> key) {
  // Keys that the pc_key_table maps to nothing are skipped.
  if (!key) return;
  // The buffer holds at most slots - 1 presses, 15 of 16, so the loop waits below that. Once the
  // run has ended it stops waiting and delivers anyway.
  while (run_.keyboard.pending() >= keyboard_buffer::slots - 1 && !ended()) {
    std::this_thread::sleep_for(poll_interval);
  }
  deliver_key(run_, *key);
}

void headless_run::press(std::uint8_t code, key_modifiers modifiers) {
  push_when_room(key_from_character(code, modifiers));
}

void headless_run::press(special_key special, key_modifiers modifiers) {
  push_when_room(key_from_special(special, modifiers));
}

// Each byte is pressed as a character code with no modifiers, so "\r" arrives as Enter.
void headless_run::type(std::string_view keys) {
  for (char key : keys) press(std::uint8_t(key));
}

bool headless_run::press_now(std::uint8_t code, key_modifiers modifiers) {
  auto key = key_from_character(code, modifiers);
  // The result of deliver_key is returned: false when the press found the buffer full.
  if (key) return deliver_key(run_, *key);
  clock_.wake();
  return false;
}

bool headless_run::wait_idle(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The deadline is in real time, not on the virtual clock.
  while (std::chrono::steady_clock::now() < deadline) {
    if (ended()) return true;
    // A paused program is idle with keys waiting too.
    const bool nothing_to_take = run_.keyboard.empty() || program_paused(run_);
    // A requested end counts as busy until ended() is true. Otherwise the program is idle only
    // when nothing is waiting for it and the clock reports it blocked.
    if (!end_requested(run_) && nothing_to_take && clock_.blocked()) return true;
    std::this_thread::sleep_for(poll_interval);
  }
  return false;
}

void headless_run::close() {
  // This waits with no timeout until the housekeeping thread sets ended_.
  press_close_button(run_);
  while (!ended()) std::this_thread::sleep_for(poll_interval);
}

bool headless_run::ended() const { return ended_.load(); }

std::string headless_run::row_text(int row) const {
  const screen_state& screen = run_.screen;
  std::string text;
  for (int column = 1; column <= text_columns; ++column) {
    // The mode is read again for each column; a text screen stores the character codes directly.
    if (screen.mode.load() == text_screen) {
      text += char(screen.characters[screen_state::cell_index(row, column)].load());
    } else {
      text += decode_picture_cell(screen, row, column);
    }
  }
  return text;
}

std::uint8_t headless_run::attribute(int row, int column) const {
  return run_.screen.attributes[screen_state::cell_index(row, column)].load();
}

std::string headless_run::screen_dump() const {
  const screen_state& screen = run_.screen;
  std::ostringstream out;
  out << "screen mode " << screen.mode.load() << ", cursor " << screen.cursor_row.load() << ","
      << screen.cursor_column.load() << (screen.cursor_visible.load() ? " shown" : " hidden")
      << (screen.line_break_pending() ? ", line break pending" : "") << "\n";
  // Row numbers below 10 get a leading space so the bars line up, as in " 9|" and "10|".
  for (int row = 1; row <= screen.rows(); ++row) {
    out << (row < 10 ? " " : "") << row << "|" << row_text(row) << "|\n";
  }
  return out.str();
}

}  // namespace rt::harness
