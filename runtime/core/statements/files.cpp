/*
 * Forwards each file statement to the active run's file table and turns a failed result into a
 * raised error with raise_if_failed. The three open statements share open_for, which differs from
 * them only in the open purpose it passes. Length and read results come back through
 * out-parameters that start at 0 and are returned after the call.
 */
#include "files.hpp"

#include "errors.hpp"
#include "runtime/core/state/run.hpp"

namespace rt {

namespace {

file_table& files() { return active_run().files; }

void open_for(std::string_view name, std::int64_t number, open_purpose purpose) {
  if (error_pending()) return;
  raise_if_failed(table_open(files(), name, number, purpose));
}

}  // namespace

// Converts the table's bool into the program's own truth values.
truth file_exists(std::string_view name) { return table_file_exists(files(), name) ? true_value : false_value; }

// Every number taken gives 0, which open_file refuses with error 52.
std::int16_t next_free_file_number() { return table_next_free_number(files()); }

void open_file(std::string_view name, std::int64_t number) { open_for(name, number, open_purpose::any_file); }

void create_new_file(std::string_view name, std::int64_t number) {
  open_for(name, number, open_purpose::new_file);
}

void open_existing_file(std::string_view name, std::int64_t number) {
  open_for(name, number, open_purpose::existing_file);
}

std::int64_t file_length(std::int64_t number) {
  if (error_pending()) return 0;
  // Also the value returned when an error was already pending.
  std::int64_t length = 0;
  raise_if_failed(table_length(files(), number, length));
  return length;
}

std::size_t get_string_from_file(std::int64_t number, program_string& target) {
  if (error_pending()) return 0;
  std::size_t filled = 0;
  raise_if_failed(table_read(files(), number, target, filled));
  return filled;
}

void put_block_to_file(std::int64_t number, std::string_view block) {
  if (error_pending()) return;
  raise_if_failed(table_write(files(), number, block));
}

void close_file(std::int64_t number) {
  if (error_pending()) return;
  raise_if_failed(table_close(files(), number));
}

// Has no pending-error test, so the close after a failed statement still runs.
void close_file() { raise_if_failed(table_close_all(files())); }

}  // namespace rt
