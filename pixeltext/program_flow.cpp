// The frame of pixeltext: the dispatcher, the main menu, the driver of the text-to-pixels
// mode, the restart and the error handler.

#include "pixeltext/pixeltext_program.hpp"

#include "pixeltext/screen_texts.hpp"
#include "pixeltext/statements.hpp"
#include "runtime/core/errors.hpp"
#include "runtime/core/files.hpp"

using section = pixeltext_program::section;
using namespace pixeltext;

void pixeltext_program::main_routine() {
  section next = section::main_menu;
  for (;;) {
    try {
      next = run_section(next);
    } catch (const rt::error_handler_entry&) {
      // The failed statement's section is abandoned; the return stack stays as it is.
      next = section::error_handler;
    }
  }
}

auto pixeltext_program::run_section(section current) -> section {
  switch (current) {
    case section::main_menu: return main_menu();
    case section::text_to_pixels_mode: return text_to_pixels_mode();
    case section::test_typed_text: return test_typed_text();
    case section::call_save_dialog: return call_save_dialog();
    case section::text_entry: return text_entry();
    case section::render_text_to_bits: return render_text_to_bits();
    case section::save_bits_dialog: return save_bits_dialog();
    case section::ask_save: return ask_save();
    case section::ask_new_file: return ask_new_file();
    case section::ask_existing_file: return ask_existing_file();
    case section::read_bits_file: return read_bits_file();
    case section::draw_bits: return draw_bits();
    case section::wait_restart: return wait_restart();
    case section::restart: return restart();
    case section::error_handler: return error_handler();
    case section::return_to_caller: return return_from_subroutine();
  }
  return section::restart;  // not reached: every section is listed above
}

auto pixeltext_program::return_from_subroutine() -> section {
  const section return_point = return_stack.back();
  return_stack.pop_back();
  return return_point;
}

auto pixeltext_program::call(section subroutine, section return_point) -> section {
  return_stack.push_back(return_point);
  return subroutine;
}

auto pixeltext_program::main_menu() -> section {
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
  for (const coloured_text& item : texts::menu_line) {
    rt::set_color(item.colour);
    rt::end_statement();
    print_item(item.text);
  }
  rt::set_color(colour::yellow);
  rt::end_statement();

  for (;;) {
    poll_key(menu_key);
    if (menu_key.empty()) continue;
    if (rt::strings_equal(menu_key, rt::char_to_string(key_code::enter))) rt::end_program();
    if (rt::find_substring("TP", menu_key) > 0) break;
  }

  print_item("<");
  print_item(menu_key);
  print_item(">");
  if (rt::strings_equal(menu_key, "T")) return section::text_to_pixels_mode;
  return section::ask_existing_file;
}

auto pixeltext_program::text_to_pixels_mode() -> section {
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

auto pixeltext_program::test_typed_text() -> section {
  if (rt::strings_equal(typed_text, "")) return section::restart;
  return call(section::render_text_to_bits, section::call_save_dialog);
}

auto pixeltext_program::call_save_dialog() -> section {
  // Return point 3 is the restart that ends the pass.
  return call(section::save_bits_dialog, section::restart);
}

auto pixeltext_program::restart() -> section {
  rt::set_text_window();
  rt::end_statement();
  rt::reset_screen();
  rt::end_statement();
  clear_variables();
  rt::end_statement();
  return section::main_menu;
}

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

auto pixeltext_program::error_handler() -> section {
  rt::close_file();
  rt::end_statement();
  const section prompt =
      rt::strings_equal(menu_key, "T") ? section::ask_new_file : section::ask_existing_file;
  rt::resume_after_error();
  return prompt;
}
