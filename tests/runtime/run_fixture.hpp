#pragma once
// A fresh run made active for a unit test of the runtime's operations, on a virtual clock
// with recorded boxes and without a program thread.

#include "runtime/harness/headless_run.hpp"
#include "runtime/core/run.hpp"

namespace rt::testing {

class run_fixture : private process_control {
 public:
  run_fixture() {
    run.clock = &clock;
    run.boxes = &boxes;
    run.process = this;
    set_active_run(&run);
  }
  ~run_fixture() override {
    close_file();
    set_active_run(nullptr);
  }
  run_fixture(const run_fixture&) = delete;
  run_fixture& operator=(const run_fixture&) = delete;

  run_state run;
  virtual_clock clock;
  harness::recorded_boxes boxes;
  bool process_ended = false;

 private:
  void end_process_now() override { process_ended = true; }
};

}  // namespace rt::testing
