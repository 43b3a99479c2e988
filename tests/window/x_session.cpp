#include "x_session.hpp"

#include <fcntl.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

extern char** environ;

namespace window_tests {

namespace {

// Windows may vanish between a look and the next request; such errors are expected.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

std::vector<char*> c_strings(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts a process with `environment` before the test's own; its standard output and
// error go to /dev/null when `quiet`. It inherits every descriptor without close-on-exec.
int spawn(std::vector<std::string> arguments, std::vector<std::string> environment, bool quiet,
          const std::filesystem::path& error_output = {}) {
  // The first of two settings of a name counts.
  for (char** variable = environ; *variable != nullptr; ++variable) environment.emplace_back(*variable);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  } else if (!error_output.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, error_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  // A group of its own, so that what it starts (a message box's process) ends with it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t id = -1;
  const int failed = posix_spawnp(&id, arguments[0].c_str(), &actions, &attributes,
                                  c_strings(arguments).data(), c_strings(environment).data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + arguments[0]);
  return id;
}

// Not only the same inode number: a freed number may come back, a change time does not.
bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
         a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

}  // namespace

child_process::child_process(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment,
                             const std::filesystem::path& error_output)
    : id_(spawn(arguments, environment, false, error_output)) {}

child_process::~child_process() {
  kill(-id_, SIGKILL);  // its process group: the process and whatever it started
  if (!reaped_) waitpid(id_, &status_, 0);
}

bool child_process::running() {
  if (!reaped_ && waitpid(id_, &status_, WNOHANG) == id_) reaped_ = true;
  return !reaped_;
}

std::optional<int> child_process::wait_exit(std::chrono::milliseconds timeout) {
  eventually([this] { return !running(); }, timeout);
  if (!reaped_ || !WIFEXITED(status_)) return std::nullopt;
  return WEXITSTATUS(status_);
}

x_session::x_session(const std::vector<std::string>& window_manager) {
  int display_pipe[2];
  if (pipe(display_pipe) != 0) throw std::runtime_error("no pipe");
  fcntl(display_pipe[0], F_SETFD, FD_CLOEXEC);
  server_.id = spawn({"Xvfb", "-displayfd", std::to_string(display_pipe[1]), "-screen", "0",
                      "1280x1024x24", "-nolisten", "tcp", "-noreset"},
                     {}, true);
  close(display_pipe[1]);
  std::string number;
  pollfd readable{display_pipe[0], POLLIN, 0};
  char digit = 0;
  while (poll(&readable, 1, 20000) > 0 && read(display_pipe[0], &digit, 1) == 1 && digit != '\n') {
    number += digit;
  }
  close(display_pipe[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  display_name_ = ":" + number;
  // In place once the display is given. With -displayfd the server takes no lock file.
  server_socket_ = "/tmp/.X11-unix/X" + number;
  stat(server_socket_.c_str(), &server_socket_identity_);
  XSetErrorHandler(ignore_x_errors);
  connection_.reset(XOpenDisplay(display_name_.c_str()));
  if (connection_ == nullptr) throw std::runtime_error("cannot connect to " + display_name_);
  XSelectInput(connection(), DefaultRootWindow(connection()), SubstructureNotifyMask);
  XSync(connection(), False);
  if (window_manager.empty()) return;
  window_manager_ = std::make_unique<child_process>(window_manager, manager_environment(), "/dev/null");
  // A window manager is the one client that redirects the requests of the root's children.
  const bool managing = eventually([&] {
    XWindowAttributes root{};
    return XGetWindowAttributes(connection(), DefaultRootWindow(connection()), &root) != 0 &&
           (root.all_event_masks & SubstructureRedirectMask) != 0;
  }, 20s);
  if (!managing) throw std::runtime_error(window_manager[0] + " does not manage the screen");
}

x_session::server_process::~server_process() {
  if (id > 0) {
    kill(id, SIGTERM);
    waitpid(id, nullptr, 0);
  }
}

void x_session::display_closer::operator()(Display* connection) const { XCloseDisplay(connection); }

void x_session::kill_server() {
  connection_.reset();
  kill(server_.id, SIGKILL);
  waitpid(server_.id, nullptr, 0);
  server_.id = -1;
  // Left behind, the socket keeps every other user from the display; but a server started
  // since may have taken the display with a socket of its own.
  struct stat now {};
  if (server_socket_identity_.st_ino != 0 && stat(server_socket_.c_str(), &now) == 0 &&
      same_file(now, server_socket_identity_)) {
    unlink(server_socket_.c_str());
  }
}

std::unique_ptr<child_process> x_session::start(const std::vector<std::string>& arguments,
                                                std::vector<std::string> environment,
                                                const std::filesystem::path& error_output) {
  environment.push_back("DISPLAY=" + display_name_);
  // For builds with the sanitizers: Mesa and the X libraries are not instrumented, and
  // their state at exit() is no leak of ours. The GL driver is preloaded so that it stays
  // mapped until the leak report names its frames (lsan_suppressions.txt); a library
  // before the sanitizer's own is then allowed.
  environment.push_back("TSAN_OPTIONS=suppressions=" TSAN_SUPPRESSIONS);
  environment.push_back("LSAN_OPTIONS=print_suppressions=0:suppressions=" LSAN_SUPPRESSIONS);
#if defined(__SANITIZE_ADDRESS__)
  environment.push_back("LD_PRELOAD=" SOFTWARE_GL_DRIVER);
  environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
#endif
  return std::make_unique<child_process>(arguments, environment, error_output);
}

std::vector<std::string> x_session::manager_environment() const {
  return {"DISPLAY=" + display_name_, "XDG_RUNTIME_DIR=" + runtime_folder_.path().string(),
          "BSPWM_SOCKET=" + (runtime_folder_ / "bspwm-socket").string()};
}

bool x_session::run_tool(const std::vector<std::string>& arguments) {
  child_process tool(arguments, manager_environment());
  return tool.wait_exit(20s) == 0;
}

void x_session::take_creation_events() {
  while (XPending(connection()) > 0) {
    XEvent event;
    XNextEvent(connection(), &event);
    if (event.type == CreateNotify) {
      created_.push_back({event.xcreatewindow.window,
                          {event.xcreatewindow.width, event.xcreatewindow.height}});
    }
  }
}

// The bytes of WM_NAME, whichever encoding it is stored in (the tests' titles are ASCII).
std::string x_session::title(Window window) {
  XTextProperty name{};
  if (XGetWMName(connection(), window, &name) == 0 || name.value == nullptr) return {};
  std::string text(reinterpret_cast<const char*>(name.value), name.format == 8 ? name.nitems : 0);
  XFree(name.value);
  return text;
}

std::pair<std::string, std::string> x_session::window_class(Window window) {
  XClassHint hint{};
  if (XGetClassHint(connection(), window, &hint) == 0) return {};
  std::pair<std::string, std::string> names{hint.res_name != nullptr ? hint.res_name : "",
                                            hint.res_class != nullptr ? hint.res_class : ""};
  XFree(hint.res_name);
  XFree(hint.res_class);
  return names;
}

std::optional<bool> x_session::takes_input(Window window) {
  XWMHints* hints = XGetWMHints(connection(), window);
  if (hints == nullptr) return std::nullopt;
  std::optional<bool> input;
  if ((hints->flags & InputHint) != 0) input = hints->input != 0;
  XFree(hints);
  return input;
}

// Level by level from the root's children, so that a top-level window is found before any
// window inside another; a window manager's frames hold the windows they manage.
Window x_session::find_window(const std::string& wanted, std::chrono::milliseconds timeout) {
  Window found = 0;
  eventually(
      [&] {
        take_creation_events();
        std::vector<Window> level{DefaultRootWindow(connection())};
        while (!level.empty() && found == 0) {
          std::vector<Window> next;
          for (const Window window : level) {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (XQueryTree(connection(), window, &root, &parent, &children, &count) == 0) continue;
            next.insert(next.end(), children, children + count);
            if (children != nullptr) XFree(children);
          }
          for (const Window window : next) {
            if (found == 0 && title(window) == wanted) found = window;
          }
          level = std::move(next);
        }
        return found != 0;
      },
      timeout);
  return found;
}

std::optional<window_geometry> x_session::geometry(Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(connection(), window, &attributes) == 0) return std::nullopt;
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(connection(), window, DefaultRootWindow(connection()), 0, 0, &x, &y, &child)) {
    return std::nullopt;
  }
  return window_geometry{x, y, attributes.width, attributes.height};
}

std::optional<std::pair<int, int>> x_session::created_size(Window window) {
  take_creation_events();
  for (const auto& [created, size] : created_) {
    if (created == window) return size;
  }
  return std::nullopt;
}

bool x_session::move_to_top_left(Window window) {
  if (!run_tool({"xdotool", "windowmove", std::to_string(window), "0", "0"})) return false;
  return eventually([&] {
    const auto area = geometry(window);
    return area && area->x == 0 && area->y == 0;
  });
}

bool x_session::viewable(Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(connection(), window, &attributes) != 0 && attributes.map_state == IsViewable;
}

bool x_session::size_becomes(Window window, int width, int height, std::chrono::milliseconds timeout) {
  return eventually(
      [&] {
        const auto area = geometry(window);
        return area && area->width == width && area->height == height;
      },
      timeout);
}

bool x_session::focus(Window window) {
  // Only a window on the screen can take the focus.
  if (!eventually([&] { return viewable(window); })) return false;
  return run_tool({"xdotool", "windowfocus", "--sync", std::to_string(window)});
}

bool x_session::press_keys(Window window, const std::vector<std::string>& keys, std::chrono::milliseconds delay) {
  if (!focus(window)) return false;
  std::vector<std::string> command{"xdotool", "key", "--delay", std::to_string(delay.count())};
  command.insert(command.end(), keys.begin(), keys.end());
  return run_tool(command);
}

bool x_session::type_text(Window window, const std::string& text) {
  return focus(window) && run_tool({"xdotool", "type", "--delay", "40", text});
}

// A client message about `window` of `type` with up to four numbers, sent to `target`
// for the clients that select `mask` there; with no mask, to the client that made it.
void x_session::send_client_message(Window target, Window window, const char* type,
                                    std::initializer_list<long> numbers, long mask) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(connection(), type, False);
  event.xclient.format = 32;
  std::copy(numbers.begin(), numbers.end(), event.xclient.data.l);
  XSendEvent(connection(), target, False, mask, &event);
  XFlush(connection());
}

void x_session::send_close_request(Window window) {
  send_client_message(window, window, "WM_PROTOCOLS",
                      {long(XInternAtom(connection(), "WM_DELETE_WINDOW", False)), CurrentTime}, NoEventMask);
}

void x_session::send_maximise_request(Window window) {
  constexpr long add = 1;
  constexpr long from_an_application = 1;
  send_client_message(DefaultRootWindow(connection()), window, "_NET_WM_STATE",
                      {add, long(XInternAtom(connection(), "_NET_WM_STATE_MAXIMIZED_VERT", False)),
                       long(XInternAtom(connection(), "_NET_WM_STATE_MAXIMIZED_HORZ", False)), from_an_application},
                      SubstructureRedirectMask | SubstructureNotifyMask);
}

bool x_session::has_state(Window window, const char* state) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(connection(), window, XInternAtom(connection(), "_NET_WM_STATE", False), 0, 64,
                         False, XA_ATOM, &type, &format, &count, &left, &data) == Success &&
      data != nullptr && format == 32) {
    const Atom wanted = XInternAtom(connection(), state, False);
    const Atom* states = reinterpret_cast<const Atom*>(data);
    found = std::find(states, states + count, wanted) != states + count;
  }
  if (data != nullptr) XFree(data);
  return found;
}

copied_program_run::copied_program_run(x_session& session, const std::filesystem::path& executable,
                                       std::vector<std::string> launcher, std::vector<std::string> environment) {
  namespace fs = std::filesystem;
  // A throw from here ends the process before the folders go, as the members unwind.
  fs::create_directory(folder_);
  if (!launcher.empty()) {
    constexpr auto enterable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec;
    for (const fs::path& folder : {root_.path(), folder_}) fs::permissions(folder, enterable);
  }
  const fs::path copy = folder_ / executable.filename();
  fs::copy_file(executable, copy);  // keeps the permission to execute
  launcher.push_back(copy.string());
  process_ = session.start(launcher, std::move(environment), root_ / "stderr");
  window_ = session.find_window("Untitled", 30s);  // a sanitizer build starts slowly
  if (window_ == 0) throw std::runtime_error("no window of " + copy.string());
  // A window manager places the window itself, with its frame on the screen.
  if (!session.has_window_manager() && !session.move_to_top_left(window_)) {
    throw std::runtime_error("cannot move the window");
  }
}

copied_program_run::~copied_program_run() {
  process_.reset();
  const std::string errors = error_output();
  if (!errors.empty()) std::fprintf(stderr, "standard error of the run:\n%s", errors.c_str());
}

std::string copied_program_run::error_output() const { return test_support::read_file(root_ / "stderr"); }

std::string copied_program_run::file(const std::string& name) const { return test_support::read_file(folder_ / name); }

}  // namespace window_tests
