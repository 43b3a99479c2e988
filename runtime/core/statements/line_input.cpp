/*
 * Reads a typed line by polling the keyboard every 10 ms, mapping each one-byte key through a
 * 256-entry action table and handing it to the line editor. Each pass runs the during-wait check
 * before polling, so Pause and the run's end act while nobody types. The cursor guard lives for
 * the whole loop.
 */
#include "line_input.hpp"

#include <array>
#include <cstdint>

#include "errors.hpp"
#include "key_reads.hpp"
#include "statement_check.hpp"

namespace rt {

namespace {

constexpr double poll_ms = 10;
constexpr double bell_pause_ms = 250;

enum class key_action : std::uint8_t { add, ignore, backspace, tab, bell, enter };

// What each one-byte key does to the line.
constexpr std::array<key_action, 256> make_key_actions() {
  std::array<key_action, 256> actions{};
  // Every byte not set below is added to the line, other control codes included.
  actions.fill(key_action::add);
  actions[7] = key_action::bell;
  actions[8] = key_action::backspace;
  actions[9] = key_action::tab;
  actions[13] = key_action::enter;
  for (int code : {10, 11, 12, 28, 29, 30, 31}) actions[code] = key_action::ignore;
  return actions;
}
constexpr std::array<key_action, 256> key_actions = make_key_actions();

}  // namespace

void input_fields(program_string& target, input_form form) {
  run_state& run = active_run();
  runtime_clock& clock = run.clock();
  const cursor_shown_while_reading cursor(run.screen);
  line_editor editor(run.screen, form);
  for (;;) {
    if (run_is_ending()) return;
    check_during_wait();
    const program_string key = read_key_nowait();
    if (key.empty()) {
      clock.sleep_ms(poll_ms);
      continue;
    }
    // Multi-byte key texts never reach the table.
    if (key.size() != 1) continue;  // extended keys
    switch (key_actions[static_cast<std::uint8_t>(key.front())]) {
      case key_action::add: editor.add(key); break;
      case key_action::ignore: break;
      case key_action::backspace:
        // A backspace the editor refuses raises illegal_function_call and reading goes on.
        if (!editor.backspace()) raise_error(illegal_function_call);
        break;
      case key_action::tab: editor.tab(); break;
      // The bell only pauses the reading; nothing is sounded here.
      case key_action::bell: clock.sleep_ms(bell_pause_ms); break;
      // The only place the target is written.
      case key_action::enter: assign_string(target, editor.result()); return;
    }
  }
}

}  // namespace rt
