// The error model: the first error of a statement wins, the armed handler takes an error
// after its statement, anything else meets the unhandled-error box.

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/core/statements/errors.hpp"
#include "runtime/core/statements/key_reads.hpp"
#include "runtime/core/statements/statement_check.hpp"
#include "runtime/harness/headless_run.hpp"
#include "tests/support/run_fixture.hpp"

namespace {

using rt::testing::run_fixture;

// Two raises with no statement end between them: the second number, 76, is dropped, and
// event_pending is set by the first.
TEST(RaiseError, FirstErrorOfAStatementWins) {
  run_fixture fixture;
  rt::raise_error(53);
  rt::raise_error(76);
  EXPECT_EQ(fixture.run.signals.error_code.load(), 53);
  EXPECT_TRUE(fixture.run.signals.event_pending.load());
}

TEST(RaiseError, NumbersBelowOneBecomeIllegalFunctionCall) {
  // Zero, a negative number and the 16-bit minimum all become 5, the number the test name calls an
  // illegal function call.
  for (int number : {0, -1, -32768}) {
    run_fixture fixture;
    rt::raise_error(number);
    EXPECT_EQ(fixture.run.signals.error_code.load(), 5) << number;
  }
}

TEST(ErrorMessage, KnownAndUnknownNumbers) {
  EXPECT_EQ(rt::error_message(53), "File not found");
  EXPECT_EQ(rt::error_message(75), "Path/File access error");
  EXPECT_EQ(rt::error_message(76), "Path not found");
  // A number with no message of its own gets this fallback text.
  EXPECT_EQ(rt::error_message(999), "Unprintable error");
}

TEST(EndOfLineCheck, ArmedHandlerIsEnteredOnceAndRunsUntilResumed) {
  run_fixture fixture;
  // The handler is armed before the error is raised; end_of_line_check(120) then enters it by
  // throwing error_handler_entry, which carries the error and the line.
  rt::arm_error_handler();
  rt::raise_error(64);
  try {
    rt::end_of_line_check(120);
    // Reached only if end_of_line_check returns instead of throwing.
    FAIL() << "the armed handler was not entered";
  } catch (const rt::error_handler_entry& entry) {
    EXPECT_EQ(entry.error, 64);
    EXPECT_EQ(entry.line, 120);
  }
  // Once entered, the handler is running and the error no longer pending; resume_after_error arms
  // it again, and no box is shown on this path.
  EXPECT_EQ(rt::error_handler_state(), rt::handler_state::running);
  EXPECT_FALSE(rt::error_pending());
  rt::resume_after_error();
  EXPECT_EQ(rt::error_handler_state(), rt::handler_state::armed);
  EXPECT_TRUE(fixture.boxes.shown.empty());
}

// With no handler to take it, the error shows the unhandled box; Yes goes on.
TEST(EndOfLineCheck, UnhandledErrorBoxYesGoesOn) {
  // A running handler counts as no handler: like a disarmed one, it leaves the error to the box.
  for (auto state : {rt::handler_state::disarmed, rt::handler_state::running}) {
    SCOPED_TRACE(state == rt::handler_state::disarmed ? "disarmed" : "running");
    run_fixture fixture;
    fixture.run.handler = state;
    // The fixture's boxes answer Yes, so the run goes on.
    fixture.boxes.answer = true;
    rt::raise_error(53);
    rt::end_of_line_check(42);
    ASSERT_EQ(fixture.boxes.shown.size(), 1u);
    EXPECT_EQ(fixture.boxes.shown[0].caption, "Unhandled Error #53");
    // The text is the line, the message and the question, each on its own line.
    EXPECT_EQ(fixture.boxes.shown[0].text, "Line: 42\nFile not found\nContinue?");
    EXPECT_TRUE(fixture.boxes.shown[0].yes_no);
    EXPECT_FALSE(rt::error_pending());
    EXPECT_FALSE(fixture.run.signals.program_finished.load());
  }
}

TEST(HeadlessRun, UnhandledErrorBoxNoEndsTheProgram) {
  const auto directory = std::filesystem::temp_directory_path();
  bool went_on = false;
  rt::harness::headless_run run(
      [&] {
        rt::raise_error(5);
        // The box appears at end_statement; with it answered No, the run ends there, so went_on
        // stays false and halt_program_thread is never reached.
        rt::end_statement();
        went_on = true;
        rt::halt_program_thread();
      },
      directory);
  ASSERT_TRUE(run.wait_idle());
  EXPECT_TRUE(run.ended());
  EXPECT_FALSE(went_on);
  ASSERT_EQ(run.boxes().shown.size(), 1u);
  EXPECT_EQ(run.boxes().shown[0].caption, "Unhandled Error #5");
}

TEST(HeadlessRun, OutOfMemoryIsTheCriticalBox) {
  // A bad_alloc that escapes the program body ends the run with the critical box, number 7, which
  // offers no Yes/No choice.
  rt::harness::headless_run run([] { throw std::bad_alloc(); }, std::filesystem::temp_directory_path());
  ASSERT_TRUE(run.wait_idle());
  EXPECT_TRUE(run.ended());
  EXPECT_TRUE(run.ended_by_critical_error());
  ASSERT_EQ(run.boxes().shown.size(), 1u);
  EXPECT_EQ(run.boxes().shown[0].caption, "Critical Error #7");
  EXPECT_EQ(run.boxes().shown[0].text, "Out of memory");
  EXPECT_FALSE(run.boxes().shown[0].yes_no);
}

TEST(HeadlessRun, PauseHoldsTheProgramAtItsNextStatement) {
  std::atomic<int> statements{0};
  rt::harness::headless_run run(
      [&] {
        for (;;) {
          // Each statement waits for one typed character before end_statement counts it.
          rt::read_chars(1);
          rt::end_statement();
          ++statements;
        }
      },
      std::filesystem::temp_directory_path());
  // The first wait_idle returns with the program waiting for a key.
  ASSERT_TRUE(run.wait_idle());
  rt::pause_program(run.state());
  run.type("a");
  // While paused, the typed key stays queued and no statement finishes.
  ASSERT_TRUE(run.wait_idle());
  EXPECT_EQ(statements.load(), 0);
  EXPECT_EQ(run.state().keyboard.pending(), 1);
  rt::resume_program(run.state());
  // Resuming lets exactly one statement through before the loop waits again for a key.
  ASSERT_TRUE(run.wait_idle());
  EXPECT_EQ(statements.load(), 1);
}

}  // namespace
