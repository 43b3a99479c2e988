// pixeltext: its main routine on the program thread of a windowed run.

#include "pixeltext/pixeltext_program.hpp"
#include "runtime/desktop/start_up.hpp"

int main() {
  static pixeltext::pixeltext_program program;
  rt::run_program([] { program.main_routine(); });
}
