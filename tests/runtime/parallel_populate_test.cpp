// Populating a fresh block from several threads: every page present afterwards, whatever
// the kernel answers and however many helpers start, or std::bad_alloc when a piece finds
// no memory; every helper has ended either way. The check between pieces holds the
// helpers while an event is due, and can stop the work.

#include "runtime/core/state/parallel_populate.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <atomic>
#include <cerrno>
#include <new>
#include <system_error>
#include <vector>

#include "runtime/core/state/large_blocks.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/present_pages.hpp"

namespace {

using test_support::absent_pages;
using test_support::PrintTo;

// Three pieces, the last one short.
constexpr std::size_t block_bytes = 2 * rt::populate_piece_bytes + rt::populate_piece_bytes / 2;
constexpr std::size_t piece_count = 3;

struct populate_case {
  const char* name;
  // What the populate call answers the first time it is asked for each piece; 0 lets the
  // system's call answer, as it does every later time.
  std::array<int, piece_count> first_answers;
  unsigned helper_threads;
  // Starting the helper with this index and every later one fails; -1 for none.
  int first_helper_refused;
  bool out_of_memory;
};

class populate_test : public testing::TestWithParam<populate_case> {};

TEST_P(populate_test, every_page_is_present_or_it_is_out_of_memory_and_every_helper_has_ended) {
  const populate_case& test_case = GetParam();
  void* block = rt::allocate_large_block(block_bytes);
  ASSERT_EQ(absent_pages(block, block_bytes), block_bytes / sysconf(_SC_PAGESIZE)) << "not a fresh block";

  const rt::populate_calls system = rt::system_populate_calls();
  std::array<std::atomic<int>, piece_count> calls_of_piece{};
  std::atomic<int> started_helpers = 0;
  std::atomic<int> ended_helpers = 0;
  const rt::populate_calls calls{
      [&](void* start, std::size_t length) {
        const std::size_t piece = (static_cast<char*>(start) - static_cast<char*>(block)) / rt::populate_piece_bytes;
        const int answer = calls_of_piece[piece]++ == 0 ? test_case.first_answers[piece] : 0;
        return answer != 0 ? answer : system.populate_for_writing(start, length);
      },
      test_case.helper_threads,
      [&](std::function<void()> work) {
        if (test_case.first_helper_refused >= 0 && started_helpers >= test_case.first_helper_refused) {
          throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        ++started_helpers;
        return std::thread([&ended_helpers, work = std::move(work)] {
          work();
          ++ended_helpers;
        });
      }};

  bool out_of_memory = false;
  try {
    rt::populate_in_parallel(block, block_bytes, {}, calls);
  } catch (const std::bad_alloc&) {
    out_of_memory = true;
  }
  EXPECT_EQ(out_of_memory, test_case.out_of_memory);
  EXPECT_EQ(ended_helpers.load(), started_helpers.load());
  if (!test_case.out_of_memory) {
    EXPECT_EQ(absent_pages(block, block_bytes), 0u);
  }
  rt::release_large_block(block, block_bytes);
}

const populate_case populate_cases[] = {
    {"the_system_populates_every_piece", {0, 0, 0}, 7, -1, false},
    {"where_the_kernel_refuses_every_page_is_written", {EINVAL, EINVAL, EINVAL}, 7, -1, false},
    {"a_refused_piece_among_populated_ones", {0, EINVAL, 0}, 2, -1, false},
    {"an_interrupted_call_is_made_again", {EINTR, EAGAIN, 0}, 2, -1, false},
    {"the_calling_thread_alone", {0, 0, 0}, 0, -1, false},
    {"helpers_that_cannot_start_leave_their_pieces_to_the_others", {0, 0, 0}, 7, 1, false},
    {"no_helper_can_start", {EINVAL, 0, 0}, 7, 0, false},
    {"no_memory_for_one_piece", {0, ENOMEM, 0}, 7, -1, true},
    {"a_fault_in_the_last_piece_is_no_memory", {0, 0, EFAULT}, 2, -1, true},
    {"no_memory_with_no_helper", {ENOMEM, 0, 0}, 0, -1, true},
};
INSTANTIATE_TEST_SUITE_P(cases, populate_test, testing::ValuesIn(populate_cases), test_support::case_name());

// The check between pieces: after every piece of the calling thread; while it runs with an
// event due, a helper begins at most the piece it had already taken up, and afterwards
// the work goes on; a check that throws ends the work with every helper ended.
constexpr int pieces_in_check_test = 40;

struct check_case {
  const char* name;
  unsigned helper_threads;
  bool event_due_at_first_check;  // the first check then holds for a while
  bool first_check_throws;
};

class populate_check_test : public testing::TestWithParam<check_case> {};

struct check_stopped_the_work {};

TEST_P(populate_check_test, runs_after_every_own_piece_and_holds_the_helpers_while_an_event_is_due) {
  const check_case& test_case = GetParam();
  constexpr std::size_t bytes = pieces_in_check_test * rt::populate_piece_bytes;
  void* block = rt::allocate_large_block(bytes);  // mapped, never touched: the calls below only count
  std::atomic<int> pieces_begun = 0, started_helpers = 0, ended_helpers = 0;
  const rt::populate_calls calls{[&](void*, std::size_t) {
                                   ++pieces_begun;
                                   return 0;
                                 },
                                 test_case.helper_threads, [&](std::function<void()> work) {
                                   ++started_helpers;
                                   return std::thread([&ended_helpers, work = std::move(work)] {
                                     work();
                                     ++ended_helpers;
                                   });
                                 }};
  std::atomic<bool> event_due = false;
  std::vector<std::int64_t> own_counts;
  int begun_while_held = 0;
  const rt::populate_check check{[&] { return event_due.load(); },
                                 [&](std::int64_t own_pieces_done) {
                                   own_counts.push_back(own_pieces_done);
                                   if (own_counts.size() == 1 && test_case.event_due_at_first_check) {
                                     event_due = true;
                                     const int begun = pieces_begun;
                                     // Time enough for free helpers to do every piece left.
                                     std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                     begun_while_held = pieces_begun - begun;
                                     event_due = false;
                                   }
                                   if (test_case.first_check_throws) throw check_stopped_the_work{};
                                 }};
  bool stopped = false;
  try {
    rt::populate_in_parallel(block, bytes, check, calls);
  } catch (const check_stopped_the_work&) {
    stopped = true;
  }
  EXPECT_EQ(stopped, test_case.first_check_throws);
  EXPECT_EQ(ended_helpers.load(), started_helpers.load());
  EXPECT_LE(begun_while_held, int(test_case.helper_threads)) << "helpers worked while the check held";
  ASSERT_FALSE(own_counts.empty());
  for (std::size_t at = 0; at < own_counts.size(); ++at) EXPECT_EQ(own_counts[at], std::int64_t(at) + 1);
  if (stopped) {
    EXPECT_EQ(own_counts.size(), 1u) << "the calling thread went on after the check threw";
  } else {
    EXPECT_EQ(pieces_begun.load(), pieces_in_check_test);
    if (test_case.helper_threads == 0) {
      EXPECT_EQ(own_counts.size(), std::size_t(pieces_in_check_test));
    }
  }
  rt::release_large_block(block, bytes);
}

const check_case check_cases[] = {
    {"eight_threads", 7, false, false},
    {"the_calling_thread_alone", 0, false, false},
    {"an_event_due_holds_the_helpers_until_the_check_has_run", 7, true, false},
    {"a_check_that_throws_ends_the_work", 7, false, true},
    {"a_check_that_throws_with_an_event_due", 7, true, true},
};
INSTANTIATE_TEST_SUITE_P(cases, populate_check_test, testing::ValuesIn(check_cases), test_support::case_name());

TEST(parallel_populate, an_empty_block_asks_nothing) {
  const rt::populate_calls calls{[](void*, std::size_t) { return ENOMEM; }, 7,
                                 [](std::function<void()>) -> std::thread { throw std::bad_alloc(); }};
  EXPECT_NO_THROW(rt::populate_in_parallel(nullptr, 0, {nullptr, [](std::int64_t) { FAIL(); }}, calls));
}

}  // namespace
