#pragma once
// input_fields: one line typed at the cursor, with echo, on the active run.

#include "runtime/core/state/line_editor.hpp"
#include "runtime/core/state/program_string.hpp"

namespace rt {

// Reads one line of at most 255 characters at the cursor with echo in the current
// colours, showing the cursor while it reads; Enter ends it, no line end follows. The
// target is left unchanged when the run is ending, which makes it return at once.
void input_fields(program_string& target, input_form form);

}  // namespace rt
