#pragma once
// Runs part of a test in a child process, so that it may drop privileges, mount a file
// system or set a resource limit of its own without touching the test's process.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

// What a child process reports: why it could not run the case, or the values it saw.
struct child_report {
  std::string skipped;
  std::vector<int> values;
};

// Runs `body` in a child process, so that it may drop privileges or mount a file system of
// its own without touching this process. `body` returns the values to compare, or throws a
// std::string saying why the case cannot run here.
inline child_report run_in_child(const std::function<std::vector<int>()>& body) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {"no pipe", {}};
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    std::ostringstream out;
    try {
      for (const int value : body()) out << ' ' << value;
    } catch (const std::string& reason) {
      out.str("skip " + reason);
    }
    const std::string text = out.str();
    if (write(pipe_ends[1], text.data(), text.size()) < 0) _exit(1);
    _exit(0);
  }
  close(pipe_ends[1]);
  std::string text;
  char buffer[256];
  for (ssize_t count; (count = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, count);
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (text.rfind("skip ", 0) == 0) return {text.substr(5), {}};
  child_report report;
  std::istringstream in(text);
  for (int value; in >> value;) report.values.push_back(value);
  return report;
}

}  // namespace test_support
