#pragma once
// The bitfile program: turns any file of bytes into a Base-2 file (mode A) and a Base-2
// file back into bytes (mode B), showing each byte's number and values while it converts.
//
// The main routine runs the sections below (runtime/core/statements/sections.hpp); each
// section runs its statements, ending every one with rt::end_statement(), and returns the
// section that follows. An error taken by the armed handler leaves the running section for
// error_handler.

#include <atomic>
#include <cstdint>
#include <string_view>

#include "runtime/core/state/program_string.hpp"

namespace bitfile {

enum class section {
  start,
  main_menu,
  ask_existing_file,
  read_existing_file,
  ask_new_file,
  open_new_file,
  ascii_to_base2,
  base2_to_ascii,
  restart,
  error_handler,
};

class bitfile_program {
 public:
  // Runs on the program thread from the start of the run; never returns.
  [[noreturn]] void main_module();

  // The sections. Public so that tests can run one on its own in an active run.
  section start();
  section main_menu();
  section ask_existing_file();
  section read_existing_file();
  section ask_new_file();
  section open_new_file();
  section ascii_to_base2();
  section base2_to_ascii();
  section write_output();
  section restart();
  section error_handler();
  // One step of each pass at `position`, statement by statement: mode A's byte or mode
  // B's group taken from file_data, converted and appended to output_data.
  void ascii_byte_step();
  void base2_group_step();
  // Shows the current byte on rows 12 to 16 after its step, in mode A and in mode B.
  void ascii_byte_display();
  void base2_byte_display();

  // Empties every string and zeroes every number in the order below, closes every file
  // and disarms the error handler.
  void clear_variables();

  // The program's variables, in the order clear_variables resets them.
  rt::program_string menu_key;        // the latest menu poll, upper-cased; "A" or "B" once chosen
  rt::program_string existing_name;   // the existing file's name, without blanks at either end
  std::int16_t existing_file_number = 0;
  rt::program_string file_data;       // the whole existing file (mode B: only "0" and "1")
  std::int32_t position = 0;          // 1-based position in file_data: the check's and passes' loop variable
  rt::program_string new_name;        // the new file's name, without blanks at either end
  std::int16_t new_file_number = 0;   // the new file, from its creation to its close
  rt::program_string bit_group;       // mode B: up to 8 characters of file_data
  rt::program_string group_high_bits; // mode B: the group's first 4 characters
  rt::program_string group_high_digit;
  rt::program_string group_low_bits;  // mode B: the group's last 4 characters
  rt::program_string group_low_digit;
  rt::program_string hex_literal;     // mode B: "&h" and the two digits
  rt::program_string converted_piece; // one step's output: 8 bit characters, or one byte
  rt::program_string output_data;     // the whole output, written in one write
  rt::program_string current_char;    // mode A: the current byte
  rt::program_string char_high_digit; // mode A: the byte's first hexadecimal digit
  rt::program_string char_low_digit;  // mode A: its second hexadecimal digit
  rt::program_string char_high_bits;  // mode A: the 4 bit characters of the first digit
  rt::program_string char_low_bits;   // mode A: the 4 bit characters of the second digit

  // The section that the latest error taken by the handler left; error_handler chooses
  // where to go on by it.
  section left_by_error = section::start;
  // The frame count after which the pass's byte display was written (block_pass.hpp).
  std::atomic<std::uint64_t> display_shown_at{0};

 private:
  // Steps 2 to 5 of a mode-A step: current_char's digits and bits, and converted_piece.
  void convert_current_char();
  void ask_file_name(int top, std::string_view prompt, rt::program_string& name);
};

}  // namespace bitfile
