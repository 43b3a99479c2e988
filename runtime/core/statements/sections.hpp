#pragma once
// The main routine of a program made of sections. Each section runs its statements and
// returns the section that comes next; the program lists its routines in a table by the
// order of its section enum. An error taken by the armed handler throws
// error_handler_entry out of the failed statement: the rest of that section is abandoned
// and the program's error handler section runs next.

#include <array>
#include <cstddef>

#include "errors.hpp"

namespace rt {

template <class program, class section, std::size_t count>
using section_table = std::array<section (program::*)(), count>;

// Runs the sections from `first` until the run ends. When `left_by_error` is given, it
// is set to the section an error left before the error handler runs, for the handler to
// choose where to go on.
template <class program, class section, std::size_t count>
[[noreturn]] void run_sections(program& sections, const section_table<program, section, count>& routines,
                               section first, section error_handler, section* left_by_error = nullptr) {
  section next = first;
  for (;;) {
    try {
      next = (sections.*routines[std::size_t(next)])();
    } catch (const error_handler_entry&) {
      if (left_by_error != nullptr) *left_by_error = next;
      next = error_handler;
    }
  }
}

}  // namespace rt
