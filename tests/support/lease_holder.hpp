#pragma once
// Another process that holds a read lease on a file, as a file server does for a client's
// cached copy, and lets it go when the system tells it that someone opens the file to
// write it. Made, the lease is held; destroyed, the process is ended.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace test_support {

class lease_holder {
 public:
  explicit lease_holder(const std::filesystem::path& file) {
    int ready[2];
    if (pipe(ready) != 0) return;
    child_ = fork();
    if (child_ == 0) hold(file.c_str(), ready[1]);
    close(ready[1]);
    char answer = 0;
    held_ = read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]);
  }
  ~lease_holder() {
    if (child_ <= 0) return;
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  lease_holder(const lease_holder&) = delete;
  lease_holder& operator=(const lease_holder&) = delete;

  // False where the lease could not be taken (a file system without leases, say).
  bool held() const { return held_; }

 private:
  static inline int leased = -1;

  static void let_go(int) { fcntl(leased, F_SETLEASE, F_UNLCK); }

  // In the child: only calls that are safe after a fork in a program with threads.
  [[noreturn]] static void hold(const char* path, int ready) {
    struct sigaction action {};
    action.sa_handler = let_go;
    sigaction(SIGIO, &action, nullptr);
    leased = open(path, O_RDONLY);
    const bool taken = leased >= 0 && fcntl(leased, F_SETLEASE, F_RDLCK) == 0;
    if (write(ready, taken ? "y" : "n", 1) != 1 || !taken) _exit(0);
    for (;;) pause();
  }

  pid_t child_ = -1;
  bool held_ = false;
};

}  // namespace test_support
