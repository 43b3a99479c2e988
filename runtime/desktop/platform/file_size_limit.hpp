#pragma once
// A write past the process's file-size limit (ulimit -f) fails with EFBIG, a failed write
// that the program's error handler takes, instead of ending the process by SIGXFSZ with a
// partly written file.

namespace rt::platform {

void fail_writes_past_the_file_size_limit();

}  // namespace rt::platform
