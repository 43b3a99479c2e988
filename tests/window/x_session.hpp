#pragma once
// An X session for window tests: a private Xvfb server, a window manager on it if the test
// wants one, processes started on it, the command-line tools that drive it (xdotool, xwd)
// and a connection of the test's own that finds windows, watches their creation and sends
// the close request a window manager would send.

#include <X11/Xlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/eventually.hpp"
#include "tests/support/temporary_folder.hpp"

namespace window_tests {

using namespace std::chrono_literals;

using test_support::eventually;

// A process started by the test in a process group of its own; at the end the group is
// killed, by its id, with whatever is left of it.
class child_process {
 public:
  // Standard error goes to `error_output` when it is given.
  child_process(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                const std::filesystem::path& error_output = {});
  ~child_process();
  child_process(const child_process&) = delete;
  child_process& operator=(const child_process&) = delete;

  // The exit code once the process has ended normally; nothing after the timeout or when
  // a signal ended it.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout = 10s);
  bool running();
  int id() const { return id_; }

 private:
  int id_ = -1;
  bool reaped_ = false;
  int status_ = 0;
};

struct window_geometry {
  int x, y;  // of the window's top left on the screen
  int width, height;
};

class x_session {
 public:
  // Starts Xvfb on a free display and, when `window_manager` names a command, that window
  // manager on it, waiting until it manages the screen; throws when either fails.
  explicit x_session(const std::vector<std::string>& window_manager = {});
  x_session(const x_session&) = delete;
  x_session& operator=(const x_session&) = delete;

  const std::string& display_name() const { return display_name_; }
  Display* connection() { return connection_.get(); }
  bool has_window_manager() const { return window_manager_ != nullptr; }

  // Starts a program on this display, with `environment` added to the test's and its
  // standard error in `error_output` when that is given.
  std::unique_ptr<child_process> start(const std::vector<std::string>& arguments,
                                       std::vector<std::string> environment = {},
                                       const std::filesystem::path& error_output = {});
  // Ends the X server at once, as a crash would; the test's own connection is closed
  // first, and the socket that the server leaves in /tmp is removed. Nothing that needs
  // the server works afterwards.
  void kill_server();
  // Runs a tool on this display, that finds the window manager's sockets, to its end; true
  // when it exited with 0.
  bool run_tool(const std::vector<std::string>& arguments);

  // The first top-level window titled `title`, waiting for it; 0 when none appears. Under a
  // window manager that is the window inside the manager's frame.
  Window find_window(const std::string& title, std::chrono::milliseconds timeout = 10s);
  std::optional<window_geometry> geometry(Window window);
  bool viewable(Window window);  // mapped, and so on the screen
  // Waits until the window has this size.
  bool size_becomes(Window window, int width, int height, std::chrono::milliseconds timeout = 10s);
  std::string title(Window window);
  // WM_CLASS: the instance and the class; empty when the window has none.
  std::pair<std::string, std::string> window_class(Window window);
  // WM_HINTS' input field; nothing when the hints do not give it.
  std::optional<bool> takes_input(Window window);
  // The size that each top-level window had when it was created, as seen since the
  // session started.
  std::optional<std::pair<int, int>> created_size(Window window);

  // Without a window manager a window opens at -1, -1 unless told otherwise; moved to 0, 0
  // all of it is on the screen.
  bool move_to_top_left(Window window);
  // Gives `window` the keyboard focus and presses keys (xdotool key names) one by one,
  // `delay` apart.
  bool press_keys(Window window, const std::vector<std::string>& keys, std::chrono::milliseconds delay = 40ms);
  // Gives `window` the keyboard focus and types the text's characters one by one.
  bool type_text(Window window, const std::string& text);
  // What a window manager sends when the window's close button is pressed.
  void send_close_request(Window window);
  // What a taskbar or a tool sends to have the window manager maximise a window.
  void send_maximise_request(Window window);
  // Whether _NET_WM_STATE, which the window manager keeps, holds the state of that name.
  bool has_state(Window window, const char* state);

 private:
  void take_creation_events();
  bool focus(Window window);
  void send_client_message(Window target, Window window, const char* type, std::initializer_list<long> numbers,
                           long mask);
  // What the window manager and the tools that talk to it share, as in a user's session:
  // the display, and a folder of the session's for their sockets, which goes with it, so
  // that a killed window manager leaves none in /tmp. bspwm's socket is named on its own.
  std::vector<std::string> manager_environment() const;

  // The Xvfb process; asked to end, it removes its socket itself. First, so that it ends
  // after all that runs on it, and also when the constructor throws.
  struct server_process {
    int id = -1;
    ~server_process();
  } server_;
  std::string display_name_;
  std::filesystem::path server_socket_;
  // Tells the server's socket from one made since on its path; st_ino 0 when none was seen.
  struct stat server_socket_identity_ {};
  struct display_closer {
    void operator()(Display* connection) const;
  };
  // Closed after the window manager has ended and before the server ends.
  std::unique_ptr<Display, display_closer> connection_;
  // Before the window manager, so that it is removed after the window manager has ended.
  test_support::temporary_folder runtime_folder_;
  std::unique_ptr<child_process> window_manager_;
  std::vector<std::pair<Window, std::pair<int, int>>> created_;
};

// A run of one of the real executables from a copy of it in a fresh folder of its own: the
// programs resolve typed file names in their executable's folder, which is then that
// folder. A copy and not a link, since the executable's path is read through links. The
// run's window is found and, without a window manager, moved to the top left; the
// constructor throws when that fails.
class copied_program_run {
 public:
  // A `launcher` (a command that starts the copy as another user, say) runs the copy as
  // its last argument; the folders can then be entered and read by every user. The
  // `environment` is added to the test's.
  copied_program_run(x_session& session, const std::filesystem::path& executable,
                     std::vector<std::string> launcher = {}, std::vector<std::string> environment = {});
  ~copied_program_run();  // ends the run and removes its folders with all in them
  copied_program_run(const copied_program_run&) = delete;
  copied_program_run& operator=(const copied_program_run&) = delete;

  // The folder of the copy: the run's current directory.
  const std::filesystem::path& folder() const { return folder_; }
  // A file for the test's own use, outside that folder.
  std::filesystem::path scratch_file() const { return root_ / "scratch"; }
  Window window() const { return window_; }
  child_process& process() { return *process_; }
  // The bytes of a file of the folder, empty when it cannot be read.
  std::string file(const std::string& name) const;
  // What the run wrote to its standard error so far; the destructor passes it on to the
  // test's own.
  std::string error_output() const;

 private:
  // First, so that it is removed last, after the process has ended.
  test_support::temporary_folder root_;
  std::filesystem::path folder_ = root_ / "program";
  std::unique_ptr<child_process> process_;
  Window window_ = 0;
};

}  // namespace window_tests
