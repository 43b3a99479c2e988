// The save dialog: the question whether to save the bit text, and the prompt for the new
// file that it is written to. An existing file is never touched: its name is asked again.

#include "pixeltext/pixeltext_program.hpp"

#include "pixeltext/screen_texts.hpp"
#include "pixeltext/statements.hpp"
#include "runtime/core/statements/files.hpp"

namespace pixeltext {

section pixeltext_program::save_bits_dialog() {
  rt::set_screen_mode(rt::text_screen);
  rt::end_statement();
  rt::locate_cursor(1, 24, true);
  rt::end_statement();
  rt::set_color(colour::light_blue);
  rt::end_statement();
  print_item(texts::title);
  return section::ask_save;
}

section pixeltext_program::ask_save() {
  clear_prompt_band(3, 24);
  rt::set_color(colour::green);
  rt::end_statement();
  print_item(texts::save_question);
  rt::set_color(colour::yellow);
  rt::end_statement();
  print_item(texts::yes_no_choices);

  do {
    poll_key(answer_key);
  } while (rt::strings_equal(answer_key, "") || rt::find_substring("YN", answer_key) == 0);
  if (rt::strings_equal(answer_key, "N")) return section::return_to_caller;

  rt::locate_cursor(3, 37);
  rt::end_statement();
  print_item(texts::yes_echo);
  return section::ask_new_file;
}

section pixeltext_program::ask_new_file() {
  clear_prompt_band(6, 24);
  rt::set_color(colour::green);
  rt::end_statement();
  print_item(texts::new_file_prompt);
  rt::set_color(colour::yellow);
  rt::end_statement();

  rt::read_file_name(file_name, rt::input_form::whole_line);
  if (rt::strings_equal(file_name, "")) return section::ask_save;
  if (rt::file_exists(file_name)) return section::ask_new_file;
  file_number = rt::next_free_file_number();
  rt::end_statement();
  rt::create_new_file(file_name, file_number);
  rt::end_statement();
  rt::put_block_to_file(file_number, bit_string);
  rt::end_statement();
  rt::close_file();
  rt::end_statement();
  return section::return_to_caller;
}

}  // namespace pixeltext
