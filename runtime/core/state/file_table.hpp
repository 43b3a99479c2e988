#pragma once
// The table of numbered files and its operations, on an explicit file_table. A name is a
// path in which a backslash is a separator too; a relative name is resolved in the
// table's directory. A name's bytes are characters of the code page (code_page.hpp), as
// the keyboard gives them, and go to the system in UTF-8, as this system's file names are
// spelt. Every file is opened in binary mode for reading and writing, shared and never
// truncated. No open waits for a pipe's other end: a pipe without a writer opens at once
// and reads as empty. An open does wait while another holder of the file (a file server's
// lease) lets it go, as it does in every program.
// The operations raise nothing: each returns the error number of a failure, no_error
// else, which the statement layer (files.hpp) raises.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "error_numbers.hpp"
#include "program_string.hpp"

namespace rt {

inline constexpr int highest_file_number = 255;

struct file_table {
  // Open descriptors by file number; -1 = not open. Index 0 is unused.
  std::array<int, highest_file_number + 1> descriptors;
  // By file number: bytes went out to the open file, and no failed write of it was
  // reported since. A close that fails may have lost them.
  std::array<bool, highest_file_number + 1> written{};
  // Directory that relative names are resolved in; empty = the current directory.
  std::string directory;
  // Run just before the system is asked to open a file, after every check of the
  // program, and just before it is asked to read one: a test changes the folder or the
  // file there as another process could. Empty = nothing.
  std::function<void()> before_open;
  std::function<void()> before_read;
  // Closes a descriptor as the system's close() does, 0 or -1; a test makes it fail as a
  // network file system does that reports a delayed write error only there. Empty =
  // close().
  std::function<int(int)> close_descriptor;

  file_table() { descriptors.fill(-1); }
  int open_count() const;
};

// What an open is for: any file (a missing one is created), a new file only, or an
// existing file only.
enum class open_purpose { any_file, new_file, existing_file };

// A name that holds a control character (1-31) or starts with a drive letter ("c:")
// names nothing, as on the platform that the programs were made for: no file exists by
// it, and an open of it is 64.

// True only for an existing file that is not a directory.
bool table_file_exists(const file_table& files, std::string_view name);
// The lowest file number that is not open; 0 when every number is taken.
std::int16_t table_next_free_number(const file_table& files);
// Opens under `number` (52 below 1 or above 255, 55 when open, 64 for a name the system
// cannot take). When reading and writing are refused (no permission, a read-only file
// system, a running program) it tries reading only, then writing only; a failed open is
// 53, 58, 64, 68, 70, 75 or 76 by its cause.
error_number table_open(file_table& files, std::string_view name, std::int64_t number, open_purpose purpose);
// The open file's length in bytes (52 when not open, 75 when the system cannot say).
error_number table_length(const file_table& files, std::int64_t number, std::int64_t& length);
// Fills the target's existing bytes from the file's current position and counts in
// `filled` the bytes that came; past the end of the file the rest stays as it was.
error_number table_read(const file_table& files, std::int64_t number, program_string& target, std::size_t& filled);
// Writes a block at the current position; an empty block writes nothing. A failed or
// short write is 75, or 70 when access is refused.
error_number table_write(file_table& files, std::int64_t number, std::string_view block);
// Closes one file (52 for a number out of range; one not open is no error), or all. The
// file is closed in any case; a failed close of a file that was written is 75, like a
// failed write, since its last bytes may not have reached the disc. A file only read
// closes silently.
error_number table_close(file_table& files, std::int64_t number);
error_number table_close_all(file_table& files);

}  // namespace rt
