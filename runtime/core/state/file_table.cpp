#include "file_table.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <string>

#include "code_page.hpp"

namespace rt {

namespace {

// Open failures by errno. ENOENT is not here: it depends on whether the folder exists.
struct errno_error {
  int errno_value;
  error_number error;
};
constexpr errno_error open_errors[] = {
    {EEXIST, file_already_exists},
    {ENOTDIR, path_not_found},
    {ENAMETOOLONG, bad_file_name},
    {EINVAL, bad_file_name},
    {EILSEQ, bad_file_name},
    {ENXIO, device_unavailable},
    {ENODEV, device_unavailable},
    {EIO, device_unavailable},
    {EACCES, permission_denied},
    {EPERM, permission_denied},
    {EROFS, permission_denied},
    {EISDIR, permission_denied},
    {ETXTBSY, permission_denied},
    {EBUSY, permission_denied},
};

// The opens tried in turn by each purpose: reading and writing (never truncating), then
// reading only, then writing only. O_EXCL makes the creation and the test that the name
// is free one step, and with O_CREAT it refuses any symbolic link. Every open is made
// with O_NONBLOCK, or a pipe without a writer (or a reader) would hold it until one
// comes, and the program thread with it, past the close button.
constexpr std::array<int, 3> any_file_modes = {O_RDWR | O_CREAT, O_RDONLY, O_WRONLY};
constexpr std::array<int, 1> new_file_modes = {O_RDWR | O_CREAT | O_EXCL};
constexpr std::array<int, 3> existing_file_modes = {O_RDWR, O_RDONLY, O_WRONLY};

// One read or write of a whole string goes to the system in pieces of this size. Measured
// on this machine in fresh processes on cold memory, 5 s apart, under the load of other
// builds (median, then range): writing 1 GiB of present memory into a new file took
// 0.30 s (0.21-0.99) in pieces of 128 KiB, 0.28 s (0.21-0.59) in 64 KiB and 0.25 s in
// 192 KiB, but 2.0 s (0.31-6.0) in 256 KiB, 2.6 s in 512 KiB, 2.3 s in 1 MiB and 5.4 s in
// 2 MiB, nearly all of it in the kernel's copy into the fresh page cache. Reading 512 MiB
// of a cached file took 0.18-0.20 s in any piece from 128 KiB to 1 MiB, 0.34 s in 64 KiB.
constexpr std::size_t system_call_bytes = std::size_t{128} << 10;

std::size_t next_piece(std::size_t done, std::size_t size) { return std::min(size - done, system_call_bytes); }

// A refusal of the access asked for, after which an open with less access may succeed: no
// permission, a read-only file system, a running program (which may not be written).
bool is_refusal(int errno_value) {
  return errno_value == EACCES || errno_value == EPERM || errno_value == EROFS || errno_value == ETXTBSY;
}

bool is_directory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool is_drive_letter(char letter) { return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'); }

// Names that the platform's file functions refuse: empty, with a control character (a
// terminal that lists the folder would act on it; 0 ends a name to the system), or with
// a drive letter, which names no folder here.
bool is_valid_name(std::string_view name) {
  constexpr unsigned char first_printable = 32;
  if (name.empty()) return false;
  if (name.size() >= 2 && is_drive_letter(name[0]) && name[1] == ':') return false;
  return std::none_of(name.begin(), name.end(),
                      [](char byte) { return static_cast<unsigned char>(byte) < first_printable; });
}

// The path of a program's file name: its letters in UTF-8, a backslash separating folders
// like a slash, and a relative name lying in the run's directory. None for a name the
// system cannot take.
std::optional<std::string> path_of(const file_table& files, std::string_view name) {
  if (!is_valid_name(name)) return std::nullopt;
  std::string path = utf8_of_code_page(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  const std::string& directory = files.directory;
  if (path.front() != '/' && !directory.empty()) path = directory + "/" + path;
  return path;
}

std::string folder_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

error_number open_error(int errno_value, const std::string& path) {
  if (errno_value == ENOENT) return is_directory(folder_of(path)) ? file_not_found : path_not_found;
  const auto* found = std::find_if(std::begin(open_errors), std::end(open_errors),
                                   [&](const errno_error& entry) { return entry.errno_value == errno_value; });
  return found == std::end(open_errors) ? path_file_access_error : found->error;
}

bool is_file_number(std::int64_t number) { return number >= 1 && number <= highest_file_number; }

// The descriptor of an open file, -1 when the number is not open.
int descriptor_of(const file_table& files, std::int64_t number) {
  return is_file_number(number) ? files.descriptors[number] : -1;
}

int open_retrying(const char* path, int flags) {
  int descriptor;
  do {
    descriptor = open(path, flags | O_CLOEXEC, 0666);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

// Opens `path` in `mode`; -1 with errno else. Non-blocking, so that a pipe's other end is
// never waited for. A non-blocking open of a file under another's lease fails at once,
// after the holder was told to let go; that file is then opened again and waited for as
// every program does. The name may name a pipe by then, so the file is first held by its
// place alone (which asks no lease to go) and opened again through that hold: the
// blocking open reaches that very file, never a pipe put in its place.
int open_without_waiting_for_pipes(const std::string& path, int mode) {
  const int descriptor = open_retrying(path.c_str(), mode | O_NONBLOCK);
  if (descriptor >= 0 || errno != EWOULDBLOCK) return descriptor;
  const int place = open_retrying(path.c_str(), O_PATH);
  if (place < 0) return -1;
  struct stat status;
  int reopened = -1;
  if (fstat(place, &status) == 0) {
    const int wait = S_ISFIFO(status.st_mode) ? O_NONBLOCK : 0;
    reopened = open_retrying(("/proc/self/fd/" + std::to_string(place)).c_str(), (mode & ~O_CREAT) | wait);
  }
  const int open_errno = errno;
  close(place);
  errno = open_errno;
  return reopened;
}

// Opens under `number` by the first of `modes` that the system does not refuse.
template <std::size_t count>
error_number open_by_modes(file_table& files, std::string_view name, std::int64_t number,
                           const std::array<int, count>& modes) {
  if (!is_file_number(number)) return bad_file_name_or_number;
  int& slot = files.descriptors[number];
  if (slot >= 0) return file_already_open;
  const auto path = path_of(files, name);
  if (!path) return bad_file_name;
  if (files.before_open) files.before_open();

  int descriptor = -1;
  for (const int mode : modes) {
    descriptor = open_without_waiting_for_pipes(*path, mode);
    if (descriptor >= 0 || !is_refusal(errno)) break;
  }
  if (descriptor < 0) return open_error(errno, *path);

  // Reading only opens a folder too; a folder is no file.
  struct stat status;
  if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
    close(descriptor);
    return permission_denied;
  }
  // Once open, reads and writes wait as they do for any file. A pipe's length is 0, so a
  // program that reads a file as long as it is reads nothing from one.
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(descriptor);
    return path_file_access_error;
  }
  slot = descriptor;
  return no_error;
}

// Closes the slot of `number` when it is open. The descriptor is gone after any close(),
// a failed one too, so it is never tried again.
error_number close_slot(file_table& files, std::size_t number) {
  int& slot = files.descriptors[number];
  if (slot < 0) return no_error;
  const int result = files.close_descriptor ? files.close_descriptor(slot) : close(slot);
  const bool lost_writes = result != 0 && files.written[number];
  slot = -1;
  files.written[number] = false;
  return lost_writes ? path_file_access_error : no_error;
}

}  // namespace

int file_table::open_count() const {
  return static_cast<int>(std::count_if(descriptors.begin() + 1, descriptors.end(),
                                        [](int descriptor) { return descriptor >= 0; }));
}

bool table_file_exists(const file_table& files, std::string_view name) {
  const auto path = path_of(files, name);
  struct stat status;
  return path && stat(path->c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

std::int16_t table_next_free_number(const file_table& files) {
  for (std::int16_t number = 1; number <= highest_file_number; ++number) {
    if (files.descriptors[number] < 0) return number;
  }
  return 0;
}

error_number table_open(file_table& files, std::string_view name, std::int64_t number, open_purpose purpose) {
  switch (purpose) {
    case open_purpose::any_file: return open_by_modes(files, name, number, any_file_modes);
    case open_purpose::new_file: return open_by_modes(files, name, number, new_file_modes);
    case open_purpose::existing_file: return open_by_modes(files, name, number, existing_file_modes);
  }
  return bad_file_name_or_number;
}

error_number table_length(const file_table& files, std::int64_t number, std::int64_t& length) {
  const int descriptor = descriptor_of(files, number);
  if (descriptor < 0) return bad_file_name_or_number;
  struct stat status;
  if (fstat(descriptor, &status) != 0) return path_file_access_error;
  length = status.st_size;
  return no_error;
}

error_number table_read(const file_table& files, std::int64_t number, program_string& target, std::size_t& filled) {
  filled = 0;
  const int descriptor = descriptor_of(files, number);
  if (descriptor < 0) return bad_file_name_or_number;
  if (files.before_read) files.before_read();
  // One logical read; the system may hand the bytes over in parts.
  while (filled < target.size()) {
    const ssize_t count = read(descriptor, target.data() + filled, next_piece(filled, target.size()));
    if (count < 0 && errno == EINTR) continue;
    // A file opened for writing only fails with EBADF here.
    if (count < 0) return path_file_access_error;
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  return no_error;
}

error_number table_write(file_table& files, std::int64_t number, std::string_view block) {
  const int descriptor = descriptor_of(files, number);
  if (descriptor < 0) return bad_file_name_or_number;
  std::size_t done = 0;
  while (done < block.size()) {
    const ssize_t count = write(descriptor, block.data() + done, next_piece(done, block.size()));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      // This failure is the file's one report: a close that fails after it says no more.
      files.written[number] = false;
      // EBADF: the file was opened for reading only. EFBIG, the file-size limit, is 75.
      const bool refused = count < 0 && (errno == EBADF || is_refusal(errno));
      return refused ? permission_denied : path_file_access_error;
    }
    done += static_cast<std::size_t>(count);
    files.written[number] = true;
  }
  return no_error;
}

error_number table_close(file_table& files, std::int64_t number) {
  if (!is_file_number(number)) return bad_file_name_or_number;
  return close_slot(files, static_cast<std::size_t>(number));
}

error_number table_close_all(file_table& files) {
  error_number first_failure = no_error;
  for (std::size_t number = 1; number <= highest_file_number; ++number) {
    const error_number result = close_slot(files, number);
    if (first_failure == no_error) first_failure = result;
  }
  return first_failure;
}

}  // namespace rt
