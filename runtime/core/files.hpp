#pragma once
// Numbered files. A name is a path in which a backslash is a separator too; a relative
// name is resolved in the run's directory. Every file is opened in binary mode for reading
// and writing, shared and never truncated. open_file creates a missing file; a program
// that means a new file, or an existing one, says so with create_new_file or
// open_existing_file, since a name checked before the open may have changed by then.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "program_string.hpp"

namespace rt {

inline constexpr int highest_file_number = 255;

struct file_table {
  // Open descriptors by file number; -1 = not open. Index 0 is unused.
  std::array<int, highest_file_number + 1> descriptors;
  // Directory that relative names are resolved in; empty = the current directory.
  std::string directory;
  // Runs just before the system is asked to open a file, after every check of the
  // program: a test changes the folder there as another process could. Empty = nothing.
  std::function<void()> before_open;

  file_table() { descriptors.fill(-1); }
  int open_count() const;
};

// True only for an existing file that is not a directory.
truth file_exists(std::string_view name);
// The lowest file number that is not open.
std::int16_t next_free_file_number();
// Opens under `number` (error 52 below 1 or above 255, 55 when open). When reading and
// writing are refused it tries reading only, then writing only; a failed open is error
// 53, 64, 68, 70, 75 or 76 by its cause.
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
// Fills the target's existing bytes from the file's current position.
void get_string_from_file(std::int64_t number, program_string& target);
// Writes a block at the current position; an empty block writes nothing. A failed or
// short write is error 75, or 70 when access is refused.
void put_block_to_file(std::int64_t number, std::string_view block);
// Closes one file, or all.
void close_file(std::int64_t number);
void close_file();

}  // namespace rt
