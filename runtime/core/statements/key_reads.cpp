#include "key_reads.hpp"

#include "statement_check.hpp"

namespace rt {

namespace {
constexpr double read_chars_poll_ms = 1;
}  // namespace

program_string read_key_nowait() {
  run_state& run = active_run();
  const std::optional<key_text> key = take_key(run.keyboard, run.clock());
  return key ? key->text() : program_string();
}

program_string read_chars(int count) {
  runtime_clock& clock = active_run().clock();
  program_string chars;
  while (static_cast<int>(chars.size()) < count) {
    const program_string key = read_key_nowait();
    if (!key.empty()) {
      chars += key.front();
      continue;
    }
    clock.sleep_ms(read_chars_poll_ms);
    // Looked at before the check, which would stop the thread, so that the caller gets
    // the keys read so far.
    if (run_is_ending()) break;
    check_during_wait();
  }
  return chars;
}

}  // namespace rt
