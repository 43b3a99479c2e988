// A small program on the screen runtime that the window tests drive: it draws a known
// text screen, writes down every key it reads and every pass of its poll, and acts on a
// few keys.
//
// Usage: window_test_program <folder>
//   <folder>/keys.log   each key text read, as hexadecimal bytes, one line per key
//   <folder>/ticks.log  one "." per pass of the poll (25 a second)
//   <folder>/exit.log   written as the process exits: "open files N, descriptors closed"
//                       or "... descriptors open"
//   <folder>/pause.log  "paused" or "resumed", one line per change of the run's Pause state
// Keys: p picture screen, t text screen, q quit, z divide by zero, e an error no handler
// takes.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/statements/errors.hpp"
#include "runtime/core/statements/files.hpp"
#include "runtime/core/statements/key_reads.hpp"
#include "runtime/core/statements/screen.hpp"
#include "runtime/core/statements/statement_check.hpp"
#include "runtime/core/statements/timing.hpp"
#include "runtime/desktop/start_up.hpp"

namespace {

using rt::end_statement;

constexpr std::int64_t keys_file = 1;
constexpr std::int64_t ticks_file = 2;

struct printed_text {
  int row;
  int column;
  int foreground;  // 16 and up blink
  int background;
  const char* text;
};

// What the tests expect to find on the screens.
constexpr printed_text text_screen_items[] = {
    {1, 1, 15, 1, "Window test"},
    {3, 10, 14, 4, "Yellow on red"},
    {5, 70, 10, 0, "Green"},
    {10, 40, 16 + 14, 1, "B"},
    {12, 5, 12, 0, "C"},
    {25, 75, 11, 5, "Bottom"},
};
constexpr printed_text picture_screen_items[] = {
    {3, 5, 14, 0, "Picture"},
    {30, 74, 9, 0, "Line 30"},
};
constexpr int cursor_row = 12;
constexpr int cursor_column = 5;

std::string folder;
std::string exit_log;
std::vector<int> descriptors;  // of the open files, as the runtime opened them

// Runs in exit(): the shutdown must have closed every file by then.
void write_exit_log() {
  bool all_closed = true;
  for (const int descriptor : descriptors) all_closed &= fcntl(descriptor, F_GETFD) == -1;
  const std::string line = "open files " + std::to_string(rt::active_run().files.open_count()) +
                           (all_closed ? ", descriptors closed\n" : ", descriptors open\n");
  const int out = open(exit_log.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (out < 0) return;
  if (write(out, line.data(), line.size()) < 0) std::perror("exit.log");
  close(out);
}

void print_items(const printed_text* first, const printed_text* last) {
  for (const printed_text* item = first; item != last; ++item) {
    rt::locate_cursor(item->row, item->column);
    end_statement();
    rt::set_color(item->foreground, item->background);
    end_statement();
    rt::print_string(item->text);
    end_statement();
  }
}

void draw_text_screen() {
  rt::set_screen_mode(rt::text_screen);
  end_statement();
  print_items(std::begin(text_screen_items), std::end(text_screen_items));
  rt::locate_cursor(cursor_row, cursor_column, true);
  end_statement();
}

void draw_picture_screen() {
  rt::set_screen_mode(rt::picture_screen);
  end_statement();
  print_items(std::begin(picture_screen_items), std::end(picture_screen_items));
}

std::string hex_bytes(const rt::program_string& key) {
  std::string line;
  for (const char byte : key) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02x ", unsigned(static_cast<unsigned char>(byte)));
    line += digits;
  }
  line.back() = '\n';
  return line;
}

// Volatile, so that the division is made at run time, by the processor; and not checked
// by the undefined-behaviour sanitizer, which would stop the program before the processor
// faults.
volatile int dividend = 7;
volatile int zero = 0;
volatile int quotient = 0;
__attribute__((no_sanitize_undefined)) void divide_by_zero() { quotient = dividend / zero; }

void act_on(char key) {
  switch (key) {
    case 'p': draw_picture_screen(); break;
    case 't': draw_text_screen(); break;
    case 'q': rt::end_program();
    case 'z': divide_by_zero(); break;
    case 'e': rt::raise_error(rt::file_not_found); break;
    default: break;
  }
}

// Notes each change of the run's Pause state, which the program thread cannot tell while
// it is held. A detached thread: it reads only the run's words, which the end of the
// process leaves in place.
void watch_pause(const std::string& log) {
  bool paused = false;
  for (;;) {
    if (rt::program_paused(rt::active_run()) != paused) {
      paused = !paused;
      const std::string line = paused ? "paused\n" : "resumed\n";
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (out >= 0 && write(out, line.data(), line.size()) < 0) std::perror("pause.log");
      if (out >= 0) close(out);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void test_program() {
  std::thread(watch_pause, folder + "/pause.log").detach();
  rt::open_file(folder + "/keys.log", keys_file);
  end_statement();
  rt::open_file(folder + "/ticks.log", ticks_file);
  end_statement();
  for (const std::int64_t number : {keys_file, ticks_file}) {
    descriptors.push_back(rt::active_run().files.descriptors[number]);
  }
  draw_text_screen();
  for (;;) {
    rt::limit_rate(25);
    end_statement();
    rt::put_block_to_file(ticks_file, ".");
    end_statement();
    for (rt::program_string key = rt::read_key_nowait(); !key.empty(); key = rt::read_key_nowait()) {
      rt::put_block_to_file(keys_file, hex_bytes(key));
      end_statement();
      if (key.size() == 1) act_on(key.front());
      end_statement();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_test_program <folder>\n");
    return 2;
  }
  folder = argv[1];
  exit_log = folder + "/exit.log";
  std::atexit(write_exit_log);
  rt::run_program(test_program);
}
