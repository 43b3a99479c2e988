#pragma once
// The line being typed at the cursor and its echo, on an explicit screen_state.

#include <string_view>
#include <vector>

#include "page.hpp"
#include "program_string.hpp"

namespace rt {

// How input_fields takes the line: pixeltext's whole line as typed, or bitfile's one
// input field with its comma and double-quote rules.
enum class input_form { whole_line, one_field };

// Shows the cursor while a line is read and gives it back as it was, however the read
// ends.
class cursor_shown_while_reading {
 public:
  explicit cursor_shown_while_reading(screen_state& screen);
  ~cursor_shown_while_reading();
  cursor_shown_while_reading(const cursor_shown_while_reading&) = delete;
  cursor_shown_while_reading& operator=(const cursor_shown_while_reading&) = delete;

 private:
  screen_state& screen_;
  bool was_visible_;
};

class line_editor {
 public:
  line_editor(screen_state& screen, input_form form) : screen_(screen), form_(form) {}

  // Appends and echoes the characters, or refuses them all when the line would grow past
  // 255 characters or, as one field, become invalid.
  void add(std::string_view characters);
  // Blanks up to the next multiple of 8 of the line's length; refused whole, like any
  // key, when they would make the line longer than 255.
  void tab();
  // Removes the last character and its echo; the cursor goes to its cell. False when the
  // page refused that cell.
  bool backspace();
  program_string result() const;

 private:
  struct cell {
    int row;
    int column;
  };

  void echo(char character);

  screen_state& screen_;
  input_form form_;
  program_string line_;
  std::vector<cell> cells_;  // the cell that each character of line_ was echoed in
};

}  // namespace rt
