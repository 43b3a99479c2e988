// The two file prompts, the read of the existing file and the creation of the new one.

#include <cstdint>
#include <limits>

#include "bitfile_program.hpp"
#include "runtime/core/state/palette.hpp"
#include "runtime/core/statements/bit_text.hpp"
#include "runtime/core/statements/errors.hpp"
#include "runtime/core/statements/files.hpp"
#include "runtime/core/statements/program_statements.hpp"
#include "screen_items.hpp"

namespace bitfile {

namespace {

// `position` is a 32-bit number and must reach every byte of file_data.
constexpr std::int64_t longest_file = std::numeric_limits<std::int32_t>::max();

}  // namespace

// Both file prompts: the band from `top` to row 24 cleared, the prompt, then the name typed
// as one input field, without blanks at either end. The program thread stops here when the
// run ends during the input.
void bitfile_program::ask_file_name(int top, std::string_view prompt, rt::program_string& name) {
  rt::set_text_window(top, 24);
  rt::end_statement();
  rt::clear_screen();
  rt::end_statement();
  rt::set_color(colour::green);
  rt::end_statement();
  print_item(prompt);
  rt::set_color(colour::yellow);
  rt::end_statement();
  rt::read_file_name(name, rt::input_form::one_field);
}

section bitfile_program::ask_existing_file() {
  ask_file_name(6, texts::existing_file_prompt, existing_name);
  if (rt::strings_equal(existing_name, "")) return section::main_menu;
  if (!rt::file_exists(existing_name)) return section::ask_existing_file;
  return section::read_existing_file;
}

section bitfile_program::read_existing_file() {
  rt::open_file_to_read(existing_name, existing_file_number);
  if (rt::file_length(existing_file_number) > longest_file) rt::out_of_memory_error();
  rt::end_statement();
  rt::read_whole_file(existing_file_number, file_data);
  if (!rt::strings_equal(menu_key, "B")) return section::ask_new_file;
  // The loop over every character, in one scan. `position` holds the last position tested
  // rather than where the loop's index stops, which for a file of longest_file bytes lies
  // beyond a 32-bit number.
  const rt::bit_text_check check = rt::check_bit_text(file_data);
  position = static_cast<std::int32_t>(check.last_tested());
  rt::end_statement();
  return check.accepted() ? section::ask_new_file : section::ask_existing_file;
}

section bitfile_program::ask_new_file() {
  ask_file_name(9, texts::new_file_prompt, new_name);
  if (rt::strings_equal(new_name, "")) return section::ask_existing_file;
  if (rt::file_exists(new_name)) return section::ask_new_file;
  return section::open_new_file;
}

section bitfile_program::open_new_file() {
  rt::set_text_window(12, 24);
  rt::end_statement();
  new_file_number = rt::next_free_file_number();
  rt::end_statement();
  rt::create_new_file(new_name, new_file_number);
  rt::end_statement();
  return rt::strings_equal(menu_key, "A") ? section::ascii_to_base2 : section::base2_to_ascii;
}

}  // namespace bitfile
