// The frame of the program: the dispatcher, the start, the main menu, the restart and the
// error handler.

#include "bitfile_program.hpp"
#include "runtime/core/state/palette.hpp"
#include "runtime/core/statements/errors.hpp"
#include "runtime/core/statements/files.hpp"
#include "runtime/core/statements/key_reads.hpp"
#include "runtime/core/statements/program_statements.hpp"
#include "runtime/core/statements/screen.hpp"
#include "runtime/core/statements/sections.hpp"
#include "runtime/core/statements/statement_check.hpp"
#include "runtime/core/statements/timing.hpp"
#include "screen_items.hpp"

namespace bitfile {

namespace {

// By the order of `section`.
constexpr rt::section_table<bitfile_program, section, 10> section_routines = {
    &bitfile_program::start,
    &bitfile_program::main_menu,
    &bitfile_program::ask_existing_file,
    &bitfile_program::read_existing_file,
    &bitfile_program::ask_new_file,
    &bitfile_program::open_new_file,
    &bitfile_program::ascii_to_base2,
    &bitfile_program::base2_to_ascii,
    &bitfile_program::restart,
    &bitfile_program::error_handler,
};
// The table is indexed by the enum's values, so it needs one routine per section in enum order; a
// section added to the enum without a routine here stops this from compiling.
static_assert(section_routines.size() == std::size_t(section::error_handler) + 1);

}  // namespace

void bitfile_program::main_module() {
  // Starts at section::start and runs each section's returned successor; an error taken by the
  // armed handler goes to error_handler, and the section it left is recorded in left_by_error.
  rt::run_sections(*this, section_routines, section::start, section::error_handler, &left_by_error);
}

section bitfile_program::start() {
  // Armed before anything else, so that failed opens and reads in later sections reach
  // error_handler; clear_variables disarms it on restart and this section arms it again.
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
  return section::main_menu;
}

section bitfile_program::main_menu() {
  // Rows 1 and 2 lie outside this window, so the clear below keeps the title that start printed on
  // row 1.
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
  rt::locate_cursor(3, 1);
  rt::end_statement();
  rt::print_coloured_texts(texts::menu_line);
  // Waits until menu_key holds "A" or "B"; the echo below lands in column 51, where menu_line
  // leaves the cursor.
  rt::wait_for_menu_choice(menu_key, "AB");
  rt::set_color(colour::yellow);
  rt::end_statement();
  print_item("<");
  print_item(menu_key);
  print_item(">");
  // Both modes ask for the existing file first; open_new_file later picks the pass by menu_key.
  return section::ask_existing_file;
}

section bitfile_program::restart() {
  rt::reset_screen();
  rt::end_statement();
  // The disarmed handler and the emptied variables leave start to begin the run afresh.
  clear_variables();
  return section::start;
}

void bitfile_program::clear_variables() {
  // The resets follow the header's declaration order, so a new variable needs its own line here.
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
  // Closes whatever the failed statement left open, so the prompt that follows begins with no file
  // open.
  rt::close_file();
  rt::end_statement();
  rt::resume_after_error();
  rt::end_statement();
  // After a failed open or read file_data does not hold the file just named, so that name
  // is asked for again rather than letting the next new name convert something else.
  return left_by_error == section::read_existing_file ? section::ask_existing_file : section::ask_new_file;
}

}  // namespace bitfile
