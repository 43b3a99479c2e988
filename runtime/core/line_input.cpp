// input_fields: one line typed at the cursor, with echo.

#include <array>
#include <string_view>
#include <vector>

#include "keyboard_buffer.hpp"
#include "line_input.hpp"
#include "statement_check.hpp"

namespace rt {

namespace {

constexpr std::size_t longest_line = 255;
constexpr std::size_t tab_width = 8;
constexpr double poll_ms = 10;
constexpr double bell_pause_ms = 250;

enum class key_action : std::uint8_t { add, ignore, backspace, tab, bell, enter };

// What each one-byte key does to the line.
constexpr std::array<key_action, 256> make_key_actions() {
  std::array<key_action, 256> actions{};
  actions.fill(key_action::add);
  actions[7] = key_action::bell;
  actions[8] = key_action::backspace;
  actions[9] = key_action::tab;
  actions[13] = key_action::enter;
  for (int code : {10, 11, 12, 28, 29, 30, 31}) actions[code] = key_action::ignore;
  return actions;
}
constexpr std::array<key_action, 256> key_actions = make_key_actions();

// A line read as one input field is valid when an unquoted value holds no comma and a
// quoted one (opened by a double quote as the first character) has nothing after the
// double quote that closes it.
bool is_one_field(std::string_view line) {
  if (line.empty() || line.front() != '"') return line.find(',') == std::string_view::npos;
  const std::size_t closing = line.find('"', 1);
  return closing == std::string_view::npos || closing == line.size() - 1;
}

// The value of a valid field: the line as typed, or a quoted value without its quotes.
program_string field_value(std::string_view line) {
  if (line.empty() || line.front() != '"') return program_string(line);
  const std::string_view quoted = line.substr(1);
  return program_string(quoted.substr(0, quoted.find('"')));
}

void set_cursor_visible(bool visible) {
  screen_state& screen = active_run().screen;
  screen.cursor_visible.store(visible, std::memory_order_relaxed);
  screen.note_change();
}

// Shows the cursor while the line is read and gives it back as it was, however the
// read ends.
class cursor_shown_while_reading {
 public:
  cursor_shown_while_reading()
      : was_visible_(active_run().screen.cursor_visible.load(std::memory_order_relaxed)) {
    set_cursor_visible(true);
  }
  ~cursor_shown_while_reading() { set_cursor_visible(was_visible_); }
  cursor_shown_while_reading(const cursor_shown_while_reading&) = delete;
  cursor_shown_while_reading& operator=(const cursor_shown_while_reading&) = delete;

 private:
  bool was_visible_;
};

// The line being typed and its echo.
class line_editor {
 public:
  explicit line_editor(input_form form) : form_(form) {}

  // Appends and echoes the characters, or refuses them all when the line would grow past
  // 255 characters or, as one field, become invalid.
  void add(std::string_view characters) {
    if (line_.size() + characters.size() > longest_line) return;
    if (form_ == input_form::one_field && !is_one_field(line_ + program_string(characters))) return;
    for (char character : characters) {
      line_ += character;
      echo(character);
    }
  }

  // Blanks up to the next multiple of 8 of the line's length; refused whole, like any
  // key, when they would make the line longer than 255.
  void tab() {
    const std::size_t next_stop = (line_.size() / tab_width + 1) * tab_width;
    add(program_string(next_stop - line_.size(), ' '));
  }

  // Removes the last character and its echo; the cursor goes to its cell.
  void backspace() {
    if (line_.empty()) return;
    const cell echoed = cells_.back();
    line_.pop_back();
    cells_.pop_back();
    // A cell that the band scrolled away is gone; the cursor stays where it is.
    if (echoed.row < active_run().screen.window_top) return;
    locate_cursor(echoed.row, echoed.column, true);
    print_string(" ");
    locate_cursor(echoed.row, echoed.column, true);
  }

  program_string result() const { return form_ == input_form::whole_line ? line_ : field_value(line_); }

 private:
  struct cell {
    int row;
    int column;
  };

  void echo(char character) {
    // A line break pending in or below the band's bottom row scrolls the band when this
    // character is written, and the cells echoed in the band move up one row with it.
    const screen_state& screen = active_run().screen;
    const bool scrolls = screen.line_break_pending() &&
                         screen.cursor_row.load(std::memory_order_relaxed) >= screen.window_bottom;
    const cell next{cursor_row(), cursor_column()};
    print_string(std::string_view(&character, 1));
    if (scrolls) {
      for (cell& echoed : cells_) {
        if (echoed.row >= screen.window_top && echoed.row <= screen.window_bottom) --echoed.row;
      }
    }
    cells_.push_back(next);
  }

  input_form form_;
  program_string line_;
  std::vector<cell> cells_;  // the cell that each character of line_ was echoed in
};

}  // namespace

void input_fields(program_string& target, input_form form) {
  runtime_clock& clock = active_run().clock();
  const cursor_shown_while_reading cursor;
  line_editor editor(form);
  for (;;) {
    if (run_is_ending()) return;
    check_during_wait();
    const program_string key = read_key_nowait();
    if (key.empty()) {
      clock.sleep_ms(poll_ms);
      continue;
    }
    if (key.size() != 1) continue;  // extended keys
    switch (key_actions[static_cast<std::uint8_t>(key.front())]) {
      case key_action::add: editor.add(key); break;
      case key_action::ignore: break;
      case key_action::backspace: editor.backspace(); break;
      case key_action::tab: editor.tab(); break;
      case key_action::bell: clock.sleep_ms(bell_pause_ms); break;
      case key_action::enter: assign_string(target, editor.result()); return;
    }
  }
}

}  // namespace rt
