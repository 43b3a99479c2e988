#pragma once
// The file statements: the file table's operations (file_table.hpp) on the active run,
// with the statement rules: every one that can fail does nothing while an error is
// pending, and a failure raises its error. open_file creates a missing file; a program
// that means a new file, or an existing one, says so with create_new_file or
// open_existing_file, since a name checked before the open may have changed by then.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/core/state/file_table.hpp"
#include "runtime/core/state/program_string.hpp"

namespace rt {

// True only for an existing file that is not a directory.
truth file_exists(std::string_view name);
// The lowest file number that is not open.
std::int16_t next_free_file_number();
// Opens under `number` (error 52 below 1 or above 255, 55 when open). When reading and
// writing are refused (no permission, a read-only file system, a running program) it
// tries reading only, then writing only; a failed open is error 53, 64, 68, 70, 75 or 76
// by its cause.
void open_file(std::string_view name, std::int64_t number);
// Creates a new file under `number`, empty. A name that exists by now, a symbolic link
// included (even one that points nowhere), is never followed or opened: error 58. Other
// failures and the errors of the number are those of open_file.
void create_new_file(std::string_view name, std::int64_t number);
// Opens an existing file under `number` to read it; nothing is ever created. A file gone
// by now is error 53 (76 when its folder went too); other failures and the errors of the number are those of open_file.
void open_existing_file(std::string_view name, std::int64_t number);
// The open file's length in bytes (52 when not open).
std::int64_t file_length(std::int64_t number);
// Fills the target's existing bytes from the file's current position; gives the number of
// bytes that came, fewer where the file ends sooner (0 after a failure).
std::size_t get_string_from_file(std::int64_t number, program_string& target);
// Writes a block at the current position; an empty block writes nothing. A failed or
// short write is error 75, or 70 when access is refused.
void put_block_to_file(std::int64_t number, std::string_view block);
// Closes one file, or all; closing all works while an error is pending. A failed close of
// a file that was written is error 75, like a failed write; a file only read closes
// silently.
void close_file(std::int64_t number);
void close_file();

}  // namespace rt
