/*
 * Reads /proc/self/exe's link and moves the current directory to its folder, leaving the directory
 * unchanged on any error.
 */
#include "executable_folder.hpp"

#include <filesystem>
#include <system_error>

namespace rt::platform {

void change_to_executable_folder() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return;
  std::filesystem::current_path(executable.parent_path(), error);
}

}  // namespace rt::platform
