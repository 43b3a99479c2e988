/*
 * Checks the runtime's rate limit and delay against a stepping clock whose time moves only when a
 * wait sleeps, so every wait is exact and recorded. Each test checks the error code the runtime
 * leaves, whether the rate limit has started, and each sleep step, which must lie in (0, 9] ms.
 */
#include "runtime/core/statements/timing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/support/run_fixture.hpp"

namespace {

// A clock that keeps every sleep step. `oversleep_ms` makes each sleep last that much
// longer than asked, as on a busy machine.
class stepping_clock final : public rt::runtime_clock {
 public:
  double now_ms() override { return now; }
  void sleep_ms(double milliseconds) override {
    steps.push_back(milliseconds);
    // Time advances only here, so a wait ends only after enough recorded steps have passed.
    now += milliseconds + oversleep_ms;
  }

  double now = 0;
  double oversleep_ms = 0;
  std::vector<double> steps;
};

class timing_test : public ::testing::Test {
 protected:
  timing_test() { fixture.use_clock(clock); }

  // Reads without clearing, unlike the loops below that take the code with exchange(0).
  int error() const { return fixture.run.signals.error_code.load(); }
  void expect_short_steps() const {
    for (const double step : clock.steps) {
      EXPECT_GT(step, 0);
      EXPECT_LE(step, 9);
    }
  }

  rt::testing::run_fixture fixture;
  stepping_clock clock;
};

TEST_F(timing_test, limit_rate_keeps_its_cadence_unless_more_than_16_ms_late) {
  struct call_case {
    const char* what;
    double time_before_call;  // when the program calls limit_rate(25), 40 ms a period
    double time_after_call;
  };
  // The due times run 1040, 1080, 1120, 1160, 1200, 1240. At 1176 the call is 16 ms late, so the
  // next due time stays 1200. At 1257 it is 17 ms late, so the next due time becomes 1257 + 40 =
  // 1297.
  const call_case cases[] = {
      {"the first call only records the time", 1000, 1000},
      {"an early call waits for the period", 1010, 1040},
      {"10 ms late: no wait, the cadence stays", 1090, 1090},
      {"on the kept cadence", 1090, 1120},
      {"exactly 16 ms late still keeps it", 1176, 1176},
      {"on the kept cadence again", 1176, 1200},
      {"17 ms late starts again from the present", 1257, 1257},
      {"on the new cadence", 1257, 1297},
  };
  for (const auto& c : cases) {
    clock.now = c.time_before_call;
    rt::limit_rate(25);
    EXPECT_DOUBLE_EQ(clock.now, c.time_after_call) << c.what;
  }
  EXPECT_EQ(error(), 0);
  expect_short_steps();
}

TEST_F(timing_test, limit_rate_sleeps_in_steps_of_9_ms) {
  rt::limit_rate(25);
  EXPECT_TRUE(clock.steps.empty());
  rt::limit_rate(25);
  // The 40 ms period splits into four full steps of 9 ms and a remainder of 4.
  EXPECT_EQ(clock.steps, (std::vector<double>{9, 9, 9, 9, 4}));
}

TEST_F(timing_test, a_rate_that_is_not_positive_or_too_slow_is_error_5) {
  // A rate of 1/64 means a period of 64,000 ms, which is rejected.
  const double rates[] = {0, -25, 1.0 / 64, std::nan(""), -std::numeric_limits<double>::infinity()};
  for (const double rate : rates) {
    rt::limit_rate(rate);
    // exchange(0) clears the code so that the next rate starts without a pending error.
    EXPECT_EQ(fixture.run.signals.error_code.exchange(0), 5) << rate;
    EXPECT_FALSE(fixture.run.rate.started) << rate;
  }
  EXPECT_TRUE(clock.steps.empty());
  // A period of 50 s is within bounds.
  rt::limit_rate(0.02);
  // The first call only records time 0, and the second waits the whole 50,000 ms period.
  rt::limit_rate(0.02);
  EXPECT_EQ(error(), 0);
  EXPECT_DOUBLE_EQ(clock.now, 50'000);
}

TEST_F(timing_test, waits_run_the_statement_check_between_steps) {
  rt::limit_rate(25);
  rt::request_exit(fixture.run);
  EXPECT_THROW(rt::limit_rate(25), rt::run_ending);
  // One step is taken, and the check between steps throws before a second.
  EXPECT_EQ(clock.steps.size(), 1u);

  fixture.run.signals.event_pending.store(true);
  EXPECT_THROW(rt::delay_seconds(1), rt::run_ending);
  EXPECT_EQ(clock.steps.size(), 2u);
}

TEST_F(timing_test, delay_seconds_waits_0_to_2147483_647_seconds) {
  struct delay_case {
    double seconds;
    int expected_error;
    double expected_wait_ms;
  };
  const delay_case cases[] = {
      {0, 0, 0},
      {0.04, 0, 40},
      {1, 0, 1000},
      {-0.001, 5, 0},
      {2'147'483.648, 5, 0},
      {std::nan(""), 5, 0},
      {std::numeric_limits<double>::infinity(), 5, 0},
  };
  for (const auto& c : cases) {
    const double start = clock.now;
    rt::delay_seconds(c.seconds);
    EXPECT_EQ(fixture.run.signals.error_code.exchange(0), c.expected_error) << c.seconds;
    EXPECT_NEAR(clock.now - start, c.expected_wait_ms, 1e-6) << c.seconds;
  }
  expect_short_steps();
}

TEST_F(timing_test, the_longest_delay_is_accepted) {
  // Each step oversleeps far enough that the whole delay passes in one step.
  clock.oversleep_ms = 3e9;
  rt::delay_seconds(2'147'483.647);
  EXPECT_EQ(error(), 0);
  EXPECT_EQ(clock.steps, (std::vector<double>{9}));
}

TEST_F(timing_test, waits_do_nothing_while_an_error_is_pending) {
  rt::raise_error(53);
  rt::limit_rate(25);
  rt::limit_rate(25);
  rt::delay_seconds(1);
  // A rate of 0 would otherwise raise error 5, but the pending 53 stays.
  rt::limit_rate(0);
  EXPECT_TRUE(clock.steps.empty());
  EXPECT_FALSE(fixture.run.rate.started);
  EXPECT_EQ(error(), 53);
}

}  // namespace
