/*
 * Hands bitfile's main module to rt::run_program for the program thread.
 */
#include "bitfile_program.hpp"
#include "runtime/desktop/start_up.hpp"

int main() {
  static bitfile::bitfile_program program;
  rt::run_program([] { program.main_module(); });
}
