#pragma once
// The real run of a program: start-up, the four threads, the window and its event loop.

#include "runtime/core/statements/statement_check.hpp"

namespace rt {

// Starts the run in the order of a desktop program's start-up (the executable's folder
// becomes the current directory, keys, palette and glyphs, the text screen, the program,
// timer and housekeeping threads, then the window) and runs the window's event loop on
// the calling thread until the process ends with exit code 0. Never returns.
[[noreturn]] void run_program(main_routine routine);

}  // namespace rt
