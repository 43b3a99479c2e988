#pragma once
// The folder that holds the program's executable becomes the current directory, so that
// relative file names typed by the user are resolved there.

namespace rt::platform {

// Stays in the current directory when the executable's path cannot be read.
void change_to_executable_folder();

}  // namespace rt::platform
