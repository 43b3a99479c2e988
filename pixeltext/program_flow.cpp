// The frame of pixeltext: the dispatcher, the main menu, the driver of the text-to-pixels
// mode, the restart and the error handler.

#include "pixeltext/pixeltext_program.hpp"

#include "pixeltext/screen_texts.hpp"
#include "pixeltext/statements.hpp"
#include "runtime/core/statements/char_codes.hpp"
#include "runtime/core/statements/errors.hpp"
#include "runtime/core/statements/files.hpp"
#include "runtime/core/statements/sections.hpp"

namespace pixeltext {

namespace {

// By the order of `section`.
constexpr rt::section_table<pixeltext_program, section, 16> section_routines = {
    &pixeltext_program::main_menu,
    &pixeltext_program::text_to_pixels_mode,
    &pixeltext_program::test_typed_text,
    &pixeltext_program::call_save_dialog,
    &pixeltext_program::text_entry,
    &pixeltext_program::render_text_to_bits,
    &pixeltext_program::save_bits_dialog,
    &pixeltext_program::ask_save,
    &pixeltext_program::ask_new_file,
    &pixeltext_program::ask_existing_file,
    &pixeltext_program::read_bits_file,
    &pixeltext_program::draw_bits,
    &pixeltext_program::wait_restart,
    &pixeltext_program::restart,
    &pixeltext_program::error_handler,
    &pixeltext_program::return_from_subroutine,
};
// The table is indexed by the value of `section`, so it needs one entry per enumerator;
// return_to_caller is the last one and maps to return_from_subroutine.
static_assert(section_routines.size() == std::size_t(section::return_to_caller) + 1);

}  // namespace

void pixeltext_program::main_routine() {
  // Dispatch starts at main_menu. An error taken by the armed handler abandons the rest of the
  // running section and continues at error_handler.
  rt::run_sections(*this, section_routines, section::main_menu, section::error_handler);
}

// Pops the return point pushed by the matching call; a section that returns return_to_caller is
// only reached through call, so the stack is not empty here.
section pixeltext_program::return_from_subroutine() {
  const section return_point = return_stack.back();
  return_stack.pop_back();
  return return_point;
}

// Pushes where to continue and jumps to the subroutine. Trace: text_to_pixels_mode pushes
// test_typed_text; when text_entry returns return_to_caller, the pop resumes test_typed_text with
// the stack empty again.
section pixeltext_program::call(section subroutine, section return_point) {
  return_stack.push_back(return_point);
  return subroutine;
}

section pixeltext_program::main_menu() {
  // Set again on every pass, because restart's clear_variables frees esc_char and disarms the
  // handler that is armed just below.
  rt::assign_string(esc_char, rt::char_to_string(key_code::esc));
  rt::end_statement();
  rt::set_screen_mode(rt::text_screen);
  rt::end_statement();
  rt::arm_error_handler();
  rt::end_statement();
  rt::clear_screen();
  rt::end_statement();

  rt::locate_cursor(1, 24);
  rt::end_statement();
  rt::set_color(colour::light_blue);
  rt::end_statement();
  print_item(texts::title);
  rt::locate_cursor(24, 30);
  rt::end_statement();
  rt::set_color(colour::bright_white);
  rt::end_statement();
  print_item(texts::quit_hint);

  rt::locate_cursor(3, 1, true);
  rt::end_statement();
  rt::print_coloured_texts(texts::menu_line);
  rt::set_color(colour::yellow);
  rt::end_statement();

  // Only T or P ends the wait, so any choice other than T is P and leads to the prompt for an
  // existing file.
  rt::wait_for_menu_choice(menu_key, "TP");

  print_item("<");
  print_item(menu_key);
  print_item(">");
  if (rt::strings_equal(menu_key, "T")) return section::text_to_pixels_mode;
  return section::ask_existing_file;
}

section pixeltext_program::text_to_pixels_mode() {
  rt::clear_screen();
  rt::end_statement();
  rt::locate_cursor(24, 15, true);
  rt::end_statement();
  rt::set_color(colour::bright_white, colour::black);
  rt::end_statement();
  print_item(texts::editor_hint);
  rt::set_text_window(1, 23);
  rt::end_statement();
  rt::set_color(colour::light_grey);
  rt::end_statement();
  rt::clear_screen();
  rt::end_statement();
  rt::locate_cursor(1, 1);
  rt::end_statement();
  return call(section::text_entry, section::test_typed_text);
}

section pixeltext_program::test_typed_text() {
  // Esc with nothing typed leaves typed_text empty, so the render and the save question are
  // skipped.
  if (rt::strings_equal(typed_text, "")) return section::restart;
  return call(section::render_text_to_bits, section::call_save_dialog);
}

section pixeltext_program::call_save_dialog() {
  // Return point 3 is the restart that ends the pass.
  return call(section::save_bits_dialog, section::restart);
}

section pixeltext_program::restart() {
  // With no arguments the text window goes back to the whole screen after the editor's rows 1 to
  // 23.
  rt::set_text_window();
  rt::end_statement();
  rt::reset_screen();
  rt::end_statement();
  clear_variables();
  rt::end_statement();
  return section::main_menu;
}

// Zeroing bit_string, last_lit_index and trim_start here is what render_text_to_bits relies on at
// the start of the next pass; the return stack is emptied too.
void pixeltext_program::clear_variables() {
  rt::free_string(esc_char);
  rt::free_string(menu_key);
  rt::free_string(typed_text);
  rt::free_string(file_name);
  file_number = 0;
  rt::free_string(bit_string);
  char_index = 0;
  bit_pos = 0;
  pixel_y = 0;
  pixel_x = 0;
  rt::free_string(bit_char);
  rt::free_string(answer_key);
  rt::free_string(edit_key);
  pixel_color = 0;
  last_lit_index = 0;
  trim_start = 0;
  bit_count = 0;
  pad_remainder = 0;
  rt::close_file();
  return_stack.clear();
  rt::disarm_error_handler();
}

section pixeltext_program::error_handler() {
  rt::close_file();
  rt::end_statement();
  // The prompt asked again is chosen by mode. In T mode the error came from the save, and the
  // restart that call_save_dialog pushed is still on the stack, so ask_new_file's return still
  // ends the pass.
  const section prompt =
      rt::strings_equal(menu_key, "T") ? section::ask_new_file : section::ask_existing_file;
  // Re-arms the handler before the prompt runs, so a second failed file name is caught the same
  // way.
  rt::resume_after_error();
  return prompt;
}

}  // namespace pixeltext
