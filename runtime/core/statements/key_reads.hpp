#pragma once
// The program's key reads from the active run's keyboard buffer.

#include "runtime/core/state/program_string.hpp"

namespace rt {

// The next key text, "" when none waits; never waits.
program_string read_key_nowait();
// Waits for `count` keys, polling every 1 ms, and keeps the first byte of each. Returns
// what it has at once when the run is ending.
program_string read_chars(int count);

}  // namespace rt
