#pragma once
// A fresh run made active for a unit test of the runtime's operations, on a virtual clock
// with recorded boxes and without a program thread.

#include "runtime/core/state/run.hpp"
#include "runtime/core/statements/errors.hpp"
#include "runtime/core/statements/files.hpp"
#include "runtime/harness/headless_run.hpp"

namespace rt::testing {

class run_fixture {
 public:
  run_fixture() {
    run.host = &host_;
    set_active_run(&run);
  }
  virtual ~run_fixture() {
    close_file();
    set_active_run(nullptr);
  }
  run_fixture(const run_fixture&) = delete;
  run_fixture& operator=(const run_fixture&) = delete;

  // Waits of the run from now on go through `other` instead of the virtual clock.
  void use_clock(runtime_clock& other) { clock_in_use_ = &other; }

  run_state run;
  virtual_clock clock;
  harness::recorded_boxes boxes;
  bool process_ended = false;

 protected:
  // What the host reports as the lock keys' state.
  virtual std::uint8_t lock_keys_now() { return 0; }

 private:
  class fixture_host final : public host {
   public:
    explicit fixture_host(run_fixture& fixture) : fixture_(fixture) {}
    runtime_clock& clock() override { return *fixture_.clock_in_use_; }
    message_boxes& boxes() override { return fixture_.boxes; }
    void end_process_now() override { fixture_.process_ended = true; }
    std::uint8_t read_lock_keys() override { return fixture_.lock_keys_now(); }

   private:
    run_fixture& fixture_;
  };

  runtime_clock* clock_in_use_ = &clock;
  fixture_host host_{*this};
};

}  // namespace rt::testing
