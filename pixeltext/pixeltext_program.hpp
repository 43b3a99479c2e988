#pragma once
// The pixeltext program: typed text turned into a picture of lit pixels and saved as
// Binary Pixel Data, and such files drawn as pixels again.
//
// The main routine runs sections (runtime/core/statements/sections.hpp): each section runs
// its statements and returns the section that comes next. The text-to-pixels mode calls its
// three parts as subroutines with a return point on an explicit return stack. An error
// taken by the armed handler leaves the current section for the error handler section; the
// return stack stays as it is.
//
// The variables are public so that tests and benchmarks can read them while the program
// waits, and the sections so that a benchmark can run one on its own.

#include <cstdint>
#include <vector>

#include "runtime/core/state/program_string.hpp"

namespace pixeltext {

enum class section {
  main_menu,
  // The driver of the text-to-pixels mode: its preparation and the call of text_entry,
  // then the continuations of return points 1 and 2; return point 3 is the restart.
  text_to_pixels_mode,
  test_typed_text,   // return point 1: restart on an empty text, else the scan
  call_save_dialog,  // return point 2
  text_entry,
  render_text_to_bits,
  save_bits_dialog,
  ask_save,
  ask_new_file,
  ask_existing_file,
  read_bits_file,
  draw_bits,
  wait_restart,
  restart,
  error_handler,
  // The end of a subroutine: continues at the most recent return point.
  return_to_caller,
};

class pixeltext_program {
 public:
  // Runs the program from its first statement until the run ends; never returns.
  [[noreturn]] void main_routine();
  // Every variable to its start value in table order, all files closed, the return stack
  // emptied and the error handler disarmed.
  void clear_variables();

  // The variables, in table order; every string starts empty and every number at 0.
  rt::program_string esc_char;     // the one character 27, compared with editor keys
  rt::program_string menu_key;     // the menu's key text, upper-cased: "T" or "P" in a pass
  rt::program_string typed_text;   // the editor's text: bytes 9, 13 and 32 to 127
  rt::program_string file_name;    // the name typed at either prompt, trimmed
  std::int16_t file_number = 0;    // the one open file
  rt::program_string bit_string;   // the bit text, read by the viewer or made by the scan
  std::int32_t char_index = 0;     // 1-based index of the viewer's test and the scan's trim
  std::int32_t bit_pos = 0;        // 1-based position of the next character to draw
  std::int16_t pixel_y = 0;        // 0 .. 479
  std::int16_t pixel_x = 0;        // 0 .. 639
  rt::program_string bit_char;     // "0" or "1"
  rt::program_string answer_key;   // the save question's and the viewer's key, upper-cased
  rt::program_string edit_key;     // the one byte the editor read
  std::int16_t pixel_color = 0;    // colour number of the pixel just scanned
  std::int32_t last_lit_index = 0; // y * 640 + x of the last lit pixel scanned
  std::int32_t trim_start = 0;     // characters of the blank pixel rows above the text
  std::int32_t bit_count = 0;      // length of bit_string after trimming, before padding
  std::int16_t pad_remainder = 0;  // bit_count mod 8

  // The pending return points, most recent last; it holds at most one.
  std::vector<section> return_stack;

  // The sections; each returns the section that comes next.
  section main_menu();
  section text_to_pixels_mode();
  section test_typed_text();
  section call_save_dialog();
  section restart();
  section error_handler();
  section text_entry();
  section render_text_to_bits();
  section save_bits_dialog();
  section ask_save();
  section ask_new_file();
  section ask_existing_file();
  section read_bits_file();
  section draw_bits();
  section wait_restart();
  section return_from_subroutine();  // return_to_caller

 private:
  // Pushes the return point and continues at the subroutine; a subroutine ends by
  // continuing at return_to_caller.
  section call(section subroutine, section return_point);
  // The editor's redraw of the whole text, its erasing of the last character on the
  // screen, and the removal of the last byte of typed_text.
  void reprint_text();
  void step_back();
  void drop_last_byte();
};

}  // namespace pixeltext
