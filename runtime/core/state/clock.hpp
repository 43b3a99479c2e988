#pragma once
// The one runtime clock. Every wait of the runtime reads and sleeps through it, so that
// tests can run programs on a virtual clock on which the programs' waits (40 ms a menu
// poll, 0.04 s before every editor key) cost no real time.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace rt {

class runtime_clock {
 public:
  virtual ~runtime_clock() = default;
  // Milliseconds since an arbitrary start, monotonic.
  virtual double now_ms() = 0;
  virtual void sleep_ms(double milliseconds) = 0;
  // The program thread is about to test for something from outside (a key, the end of
  // the run, the end of a pause) and will sleep when it is not there. A virtual clock then
  // blocks that sleep until wake(). Call it before the test, never after, so that an
  // event between the test and the sleep is not missed; when the test succeeds, call
  // wake() to clear it.
  virtual void note_waiting_for_outside() {}
  // Something from outside happened: a key arrived, the run is ending, Pause was released.
  virtual void wake() {}
};

class real_clock final : public runtime_clock {
 public:
  double now_ms() override;
  void sleep_ms(double milliseconds) override;

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Time advances only by the program's own sleeps. A sleep that follows a wait for the
// outside blocks until wake(); the harness sees the program idle exactly then.
class virtual_clock final : public runtime_clock {
 public:
  double now_ms() override;
  void sleep_ms(double milliseconds) override;
  void note_waiting_for_outside() override;
  void wake() override;

  // True while the program thread is blocked in a sleep waiting for the outside.
  bool blocked();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  double now_ = 0;
  bool waiting_for_outside_ = false;
  bool blocked_ = false;
};

}  // namespace rt
