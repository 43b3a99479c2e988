// The frame of the program: the dispatcher, the start, the main menu, the restart and the
// error handler.

#include <array>

#include "bitfile_program.hpp"
#include "runtime/core/errors.hpp"
#include "runtime/core/files.hpp"
#include "runtime/core/key_reads.hpp"
#include "runtime/core/statement_check.hpp"
#include "runtime/core/screen.hpp"
#include "runtime/core/timing.hpp"
#include "screen_items.hpp"

namespace bitfile {

namespace {

using section_routine = section (bitfile_program::*)();

// By the order of `section`.
constexpr std::array<section_routine, 9> section_routines = {
    &bitfile_program::start,
    &bitfile_program::main_menu,
    &bitfile_program::ask_existing_file,
    &bitfile_program::read_existing_file,
    &bitfile_program::ask_new_file,
    &bitfile_program::open_new_file,
    &bitfile_program::ascii_to_base2,
    &bitfile_program::base2_to_ascii,
    &bitfile_program::restart,
};
static_assert(section_routines.size() == std::size_t(section::restart) + 1);

constexpr int menu_polls_per_second = 25;
constexpr int enter_code = 13;

}  // namespace

void bitfile_program::main_module() {
  section next = section::start;
  for (;;) {
    try {
      running = next;
      next = run_section(next);
    } catch (const rt::error_handler_entry&) {
      next = error_handler();
    }
  }
}

section bitfile_program::run_section(section which) {
  return (this->*section_routines[std::size_t(which)])();
}

section bitfile_program::start() {
  rt::arm_error_handler();
  rt::end_statement();
  rt::set_text_window();
  rt::end_statement();
  rt::set_color(colour::yellow, colour::black);
  rt::end_statement();
  rt::clear_screen();
  rt::end_statement();
  rt::locate_cursor(1, 18, true);
  rt::end_statement();
  rt::set_color(colour::light_blue);
  rt::end_statement();
  print_item(texts::title);
  rt::end_statement();
  return section::main_menu;
}

section bitfile_program::main_menu() {
  rt::set_text_window(3, 24);
  rt::end_statement();
  rt::set_color(colour::yellow);
  rt::end_statement();
  rt::clear_screen();
  rt::end_statement();
  rt::locate_cursor(24, 30);
  rt::end_statement();
  rt::set_color(colour::bright_white);
  rt::end_statement();
  print_item(texts::quit_hint);
  rt::end_statement();
  rt::locate_cursor(3, 1);
  rt::end_statement();
  for (const coloured_text& item : texts::menu_line) {
    rt::set_color(item.colour);
    rt::end_statement();
    print_item(item.text);
    rt::end_statement();
  }
  for (;;) {
    rt::limit_rate(menu_polls_per_second);
    rt::end_statement();
    rt::assign_string(menu_key, rt::upper_case(rt::read_key_nowait()));
    rt::end_statement();
    if (rt::strings_equal(menu_key, "")) continue;
    if (rt::strings_equal(menu_key, rt::char_to_string(enter_code))) rt::end_program();
    if (rt::find_substring("AB", menu_key) != 0) break;
  }
  rt::set_color(colour::yellow);
  rt::end_statement();
  print_item("<");
  rt::end_statement();
  print_item(menu_key);
  rt::end_statement();
  print_item(">");
  rt::end_statement();
  return section::ask_existing_file;
}

section bitfile_program::restart() {
  rt::reset_screen();
  rt::end_statement();
  clear_variables();
  return section::start;
}

void bitfile_program::clear_variables() {
  rt::free_string(menu_key);
  rt::free_string(existing_name);
  existing_file_number = 0;
  rt::free_string(file_data);
  position = 0;
  rt::free_string(new_name);
  new_file_number = 0;
  rt::free_string(bit_group);
  rt::free_string(group_high_bits);
  rt::free_string(group_high_digit);
  rt::free_string(group_low_bits);
  rt::free_string(group_low_digit);
  rt::free_string(hex_literal);
  rt::free_string(converted_piece);
  rt::free_string(output_data);
  rt::free_string(current_char);
  rt::free_string(char_high_digit);
  rt::free_string(char_low_digit);
  rt::free_string(char_high_bits);
  rt::free_string(char_low_bits);
  rt::end_statement();
  rt::close_file();
  rt::end_statement();
  rt::disarm_error_handler();
  rt::end_statement();
}

section bitfile_program::error_handler() {
  rt::close_file();
  rt::end_statement();
  rt::resume_after_error();
  rt::end_statement();
  // After a failed open or read file_data does not hold the file just named, so that name
  // is asked for again rather than letting the next new name convert something else.
  return running == section::read_existing_file ? section::ask_existing_file : section::ask_new_file;
}

}  // namespace bitfile
