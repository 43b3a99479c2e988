#include "line_editor.hpp"

namespace rt {

namespace {

constexpr std::size_t longest_line = 255;
constexpr std::size_t tab_width = 8;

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

void set_cursor_visible(screen_state& screen, bool visible) {
  screen.cursor_visible.store(visible, std::memory_order_relaxed);
  screen.note_change();
}

}  // namespace

cursor_shown_while_reading::cursor_shown_while_reading(screen_state& screen)
    : screen_(screen), was_visible_(screen.cursor_visible.load(std::memory_order_relaxed)) {
  set_cursor_visible(screen_, true);
}

cursor_shown_while_reading::~cursor_shown_while_reading() { set_cursor_visible(screen_, was_visible_); }

void line_editor::add(std::string_view characters) {
  if (line_.size() + characters.size() > longest_line) return;
  if (form_ == input_form::one_field && !is_one_field(line_ + program_string(characters))) return;
  for (char character : characters) {
    line_ += character;
    echo(character);
  }
}

void line_editor::tab() {
  const std::size_t next_stop = (line_.size() / tab_width + 1) * tab_width;
  add(program_string(next_stop - line_.size(), ' '));
}

bool line_editor::backspace() {
  if (line_.empty()) return true;
  const cell echoed = cells_.back();
  line_.pop_back();
  cells_.pop_back();
  // A cell that the band scrolled away is gone; the cursor stays where it is.
  if (echoed.row < screen_.window_top) return true;
  // As statements: a refused cell leaves the cursor for the blank, and the second move,
  // with the error then pending, is not made.
  const bool placed = page_locate(screen_, echoed.row, echoed.column, true);
  page_print(screen_, " ", line_end::none);
  if (placed) page_locate(screen_, echoed.row, echoed.column, true);
  return placed;
}

program_string line_editor::result() const { return form_ == input_form::whole_line ? line_ : field_value(line_); }

void line_editor::echo(char character) {
  // A line break pending in or below the band's bottom row scrolls the band when this
  // character is written, and the cells echoed in the band move up one row with it.
  const bool scrolls = screen_.line_break_pending() &&
                       screen_.cursor_row.load(std::memory_order_relaxed) >= screen_.window_bottom;
  const cell next{page_next_row(screen_), page_next_column(screen_)};
  page_print(screen_, std::string_view(&character, 1), line_end::none);
  if (scrolls) {
    for (cell& echoed : cells_) {
      if (echoed.row >= screen_.window_top && echoed.row <= screen_.window_bottom) --echoed.row;
    }
  }
  cells_.push_back(next);
}

}  // namespace rt
