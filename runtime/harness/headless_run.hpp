#pragma once
// The headless harness: runs a program's main routine on its program thread with no
// window, on a virtual clock, so that a test can drive it with keys and read its screen,
// its files and the boxes it showed.
//
// A test presses keys through the same pc_key_table that the window's key callbacks use,
// waits until the program is idle (blocked waiting for a key with the buffer empty, or
// stopped), and then reads the state. The harness also plays the housekeeping thread's
// part in the shutdown: program_finished or close() leads to exit_requested, the wait for
// the program thread and the closing of every open file.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "runtime/core/state/run.hpp"
#include "runtime/core/statements/statement_check.hpp"

namespace rt::harness {

struct box_record {
  std::string caption;
  std::string text;
  bool yes_no;  // a Yes/No box (else OK)
};

// A recorder that answers Yes/No boxes as told.
class recorded_boxes final : public message_boxes {
 public:
  bool answer = false;  // the answer of every Yes/No box
  std::vector<box_record> shown;
  bool ask_yes_no(std::string_view caption, std::string_view text) override;
  void show_ok(std::string_view caption, std::string_view text) override;
};

class headless_run : private host {
 public:
  // Runs `routine` with relative file names resolved in `directory`.
  headless_run(main_routine routine, std::filesystem::path directory);
  ~headless_run();  // ends the run as the close button would
  headless_run(const headless_run&) = delete;
  headless_run& operator=(const headless_run&) = delete;

  // Keys, each through the pc_key_table. type() presses one character key per byte
  // ('\r' is Enter, '\t' Tab, '\b' Backspace, '\x1b' Esc) and waits for room in the
  // buffer before each press, so a long script loses nothing.
  void press(std::uint8_t code, key_modifiers modifiers = {});
  void press(special_key key, key_modifiers modifiers = {});
  void type(std::string_view keys);
  // Presses straight into the buffer without waiting for room (a press that finds it
  // full is dropped), to test typing ahead.
  bool press_now(std::uint8_t code, key_modifiers modifiers = {});

  // Waits until the program is idle (blocked waiting for a key with none waiting, or
  // paused) or stopped; false after the timeout (the test then
  // fails and shows screen_dump()).
  bool wait_idle(std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // The close button: the run ends, every file is closed; waits for the program thread.
  void close();
  // True once the program thread has stopped and the run's shutdown is done.
  bool ended() const;
  bool ended_by_critical_error() const { return critical_end_; }

  // Reading, valid while the program is idle or stopped.
  run_state& state() { return run_; }
  recorded_boxes& boxes() override { return boxes_; }
  std::string row_text(int row) const;       // the 80 (or 30-row picture) characters of a row
  std::uint8_t attribute(int row, int column) const;
  std::string screen_dump() const;           // every row as text, with the cursor

 private:
  runtime_clock& clock() override { return clock_; }
  void end_process_now() override;
  void shut_down();
  void push_when_room(std::optional<key_text> key);

  run_state run_;
  virtual_clock clock_;
  recorded_boxes boxes_;
  std::thread program_;
  std::thread housekeeping_;
  std::atomic<bool> ended_{false};
  bool critical_end_ = false;
};

}  // namespace rt::harness
