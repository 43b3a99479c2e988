// What reaches bitfile from outside while it runs: another process that changes the folder
// between a check of a name and its open, the signals that end a desktop program, and a
// machine or a process limit with less memory than a file needs.

#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <utility>

#include "bitfile_run.hpp"
#include "runtime/desktop/platform/close_signals.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/run_in_child.hpp"

namespace bitfile::testing {
namespace {

using test_support::PrintTo;

using outside_events_test = bitfile_run;

// Runs `change` once, at the next open of a file, after the program's checks of the name.
void change_before_next_open(rt::harness::headless_run& harness, std::function<void()> change) {
  harness.state().files.before_open = [change = std::move(change), done = false]() mutable {
    if (!std::exchange(done, true)) change();
  };
}

struct taken_name_case {
  const char* name;
  bool dangling_link;  // else another process makes the file after the check
};

class taken_new_name_test : public bitfile_run, public ::testing::WithParamInterface<taken_name_case> {};

TEST_P(taken_new_name_test, is_asked_for_again_and_the_other_file_is_left_alone) {
  write_file("in", "A");
  if (GetParam().dangling_link) std::filesystem::create_symlink(path("elsewhere"), path("out"));
  type("ain\r");
  expect_new_prompt('A', "in");
  if (!GetParam().dangling_link) change_before_next_open(*harness, [this] { write_file("out", "theirs"); });
  type("out\r");
  expect_new_prompt('A', "in");
  EXPECT_EQ(harness->state().files.open_count(), 0);
  if (GetParam().dangling_link) {
    EXPECT_FALSE(exists("elsewhere")) << "the link was followed";
  } else {
    EXPECT_EQ(read_file("out"), "theirs");
  }
  type("mine\r");
  expect_main_menu();
  EXPECT_EQ(read_file("mine"), "01000001");
}

INSTANTIATE_TEST_SUITE_P(cases, taken_new_name_test,
                         ::testing::Values(taken_name_case{"dangling_link", true},
                                           taken_name_case{"made_after_the_check", false}),
                         test_support::case_name{});

TEST_F(outside_events_test, an_existing_file_gone_before_its_open_is_asked_for_again_and_not_made) {
  write_file("in", "A");
  change_before_next_open(*harness, [this] { std::filesystem::remove(path("in")); });
  type("ain\r");
  expect_existing_prompt('A');
  EXPECT_FALSE(exists("in"));
  EXPECT_EQ(harness->state().files.open_count(), 0);
}

struct signal_case {
  const char* name;
  int signal_number;
  bool during_pass;  // else at the new-file prompt, a name typed
};

class ending_signal_test : public bitfile_run, public ::testing::WithParamInterface<signal_case> {
 protected:
  void SetUp() override {
    bitfile_run::SetUp();
    rt::platform::close_on_signals(harness->state().signals.close_request);
  }
  void TearDown() override {
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) signal(signal_number, SIG_DFL);
  }
};

TEST_P(ending_signal_test, ends_the_run_as_the_close_button_with_its_files_closed) {
  const signal_case& sent = GetParam();
  const std::string input = random_bytes(std::size_t(1) << 20, 2);
  write_file("in", input);
  type("ain\r");
  if (sent.during_pass) {
    // Held inside the pass, as Pause would hold it: begun, its output not written.
    pause_inside_pass();
    type("out\r");
    ASSERT_GT(program.position, 0) << dump();
    ASSERT_LT(program.position, std::ssize(input)) << "held at the end of the pass";
  } else {
    type("out");
  }
  kill(getpid(), sent.signal_number);
  ASSERT_TRUE(harness->wait_idle()) << dump();
  EXPECT_TRUE(harness->ended());
  EXPECT_EQ(harness->state().files.open_count(), 0);
  EXPECT_TRUE(harness->boxes().shown.empty());
  if (sent.during_pass) {
    EXPECT_EQ(read_file("out"), "");
  } else {
    EXPECT_FALSE(exists("out"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    signals, ending_signal_test,
    ::testing::Values(signal_case{"terminate_at_a_prompt", SIGTERM, false},
                      signal_case{"interrupt_at_a_prompt", SIGINT, false},
                      signal_case{"hangup_at_a_prompt", SIGHUP, false},
                      signal_case{"terminate_during_a_pass", SIGTERM, true},
                      signal_case{"interrupt_during_a_pass", SIGINT, true},
                      signal_case{"hangup_during_a_pass", SIGHUP, true}),
    test_support::case_name{});

// The process's address space limited to its present size and `room` more, as a user's
// limit would; under the sanitizers the present size holds their reservations. glibc gives
// a thread its own arena at its first allocation, and the program thread's first may come
// after the limit: the arena's 64 MiB reservation, made or not by where the system places
// it, would take a chance share of the room. Every thread on the one arena keeps the room
// as given.
void limit_address_space_to_present_size_and(std::int64_t room) {
  mallopt(M_ARENA_MAX, 1);
  long long pages = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr || std::fscanf(statm, "%lld", &pages) != 1) throw std::string("no /proc/self/statm");
  std::fclose(statm);
  const rlimit limit{rlim_t(pages * sysconf(_SC_PAGESIZE) + room), RLIM_INFINITY};
  if (setrlimit(RLIMIT_AS, &limit) != 0) throw std::string("cannot limit the address space");
}

struct memory_case {
  const char* name;
  char mode;
  std::size_t file_length;
  std::int64_t room;        // beyond the process's size when the limit is set
  bool output_created;      // the box came in the pass, after the new file was made
};

class memory_limit_test : public outside_events_test, public ::testing::WithParamInterface<memory_case> {
 protected:
  // The run starts in the child, which sets the limit itself.
  void SetUp() override {}
};

TEST_P(memory_limit_test, a_need_beyond_the_limit_is_the_out_of_memory_box_with_nothing_written) {
#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer maps memory of its own as the program runs; under a tight address-space
  // limit its mapping fails and it hangs in its own report (the ASan build runs the test).
  GTEST_SKIP() << "ThreadSanitizer does not bear an address-space limit";
#endif
  const memory_case& limit = GetParam();
  write_file("in", std::string(limit.file_length, '1'));
  const auto report = test_support::run_in_child([&] {
    bitfile_run::SetUp();
    limit_address_space_to_present_size_and(limit.room);
    harness->type(std::string(1, limit.mode) + "in\rout\r");
    if (!harness->wait_idle()) throw std::string("the run did not end");
    const auto& boxes = harness->boxes().shown;
    return std::vector<int>{harness->ended_by_critical_error(), int(boxes.size()),
                            !boxes.empty() && boxes[0].caption == "Critical Error #7" && boxes[0].text == "Out of memory"};
  });
  if (!report.skipped.empty()) GTEST_SKIP() << report.skipped;
  EXPECT_EQ(report.values, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(exists("out"), limit.output_created);
  if (limit.output_created) {
    EXPECT_EQ(read_file("out"), "");
  }
}

constexpr std::int64_t mebibyte = std::int64_t(1) << 20;
// A large string maps up to two huge pages (4 MiB) more than it holds while it is made:
// each room leaves that much beside what must fit, and falls well short of what must not.

INSTANTIATE_TEST_SUITE_P(
    needs, memory_limit_test,
    ::testing::Values(memory_case{"existing_file_larger_than_the_room", 'A', 64 * mebibyte, 32 * mebibyte, false},
                      memory_case{"mode_a_output_larger_than_the_room", 'A', 8 * mebibyte, 40 * mebibyte, true},
                      memory_case{"mode_b_output_larger_than_the_room", 'B', 96 * mebibyte, 104 * mebibyte, true}),
    test_support::case_name{});

}  // namespace
}  // namespace bitfile::testing
