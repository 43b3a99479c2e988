// Populating a fresh block from several threads: every page present afterwards, whatever
// the kernel answers and however many helpers start, or std::bad_alloc when a piece finds
// no memory; every helper has ended either way. The work goes in rounds, and what runs
// between them finds no work under way and can stop the rest.

#include "runtime/core/state/parallel_populate.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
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
constexpr std::size_t block_bytes = 2 * rt::populate_piece_bytes + rt::huge_page_bytes;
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

// Seven pieces in rounds of one piece per thread that runs; the check after a round sees
// every piece of it done and none of the next begun, and a check that throws ends the work.
struct round_case {
  const char* name;
  unsigned helper_threads;
  int helpers_that_start;
  std::vector<int> pieces_done_at_checks;
  int throwing_check;  // 1-based; 0 for none
};

class populate_rounds_test : public testing::TestWithParam<round_case> {};

struct check_stopped_the_work {};

TEST_P(populate_rounds_test, a_check_between_rounds_finds_every_piece_of_the_round_done_and_none_of_the_next) {
  const round_case& test_case = GetParam();
  constexpr std::size_t bytes = 7 * rt::populate_piece_bytes;
  void* block = rt::allocate_large_block(bytes);  // mapped, never touched: the calls below only count
  std::atomic<int> pieces_done = 0, started_helpers = 0, ended_helpers = 0;
  const rt::populate_calls calls{[&](void*, std::size_t) {
                                   ++pieces_done;
                                   return 0;
                                 },
                                 test_case.helper_threads, [&](std::function<void()> work) {
                                   if (started_helpers >= test_case.helpers_that_start) {
                                     throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
                                   }
                                   ++started_helpers;
                                   return std::thread([&ended_helpers, work = std::move(work)] {
                                     work();
                                     ++ended_helpers;
                                   });
                                 }};
  std::vector<int> pieces_done_at_checks;
  std::vector<std::int64_t> rounds_at_checks;
  bool stopped = false;
  try {
    rt::populate_in_parallel(
        block, bytes,
        [&](std::int64_t rounds_done) {
          rounds_at_checks.push_back(rounds_done);
          pieces_done_at_checks.push_back(pieces_done.load());
          // As a paused check holds: nothing more is done meanwhile.
          for (int look = 0; look < 100; ++look) std::this_thread::yield();
          EXPECT_EQ(pieces_done.load(), pieces_done_at_checks.back()) << "work while the check held";
          if (int(rounds_done) == test_case.throwing_check) throw check_stopped_the_work{};
        },
        calls);
  } catch (const check_stopped_the_work&) {
    stopped = true;
  }
  EXPECT_EQ(pieces_done_at_checks, test_case.pieces_done_at_checks);
  for (std::size_t at = 0; at < rounds_at_checks.size(); ++at) EXPECT_EQ(rounds_at_checks[at], std::int64_t(at) + 1);
  EXPECT_EQ(stopped, test_case.throwing_check != 0);
  EXPECT_EQ(pieces_done.load(), stopped ? pieces_done_at_checks.back() : 7) << "work after the last check";
  EXPECT_EQ(ended_helpers.load(), started_helpers.load());
  rt::release_large_block(block, bytes);
}

const round_case round_cases[] = {
    {"three_threads_in_rounds_of_three", 2, 2, {3, 6}, 0},
    {"the_calling_thread_alone_in_rounds_of_one", 0, 0, {1, 2, 3, 4, 5, 6}, 0},
    {"rounds_as_large_as_the_threads_that_started", 7, 1, {2, 4, 6}, 0},
    {"a_check_that_throws_ends_the_work", 2, 2, {3}, 1},
    {"a_later_check_that_throws", 0, 0, {1, 2, 3}, 3},
};
INSTANTIATE_TEST_SUITE_P(cases, populate_rounds_test, testing::ValuesIn(round_cases), test_support::case_name());

TEST(parallel_populate, an_empty_block_asks_nothing) {
  const rt::populate_calls calls{[](void*, std::size_t) { return ENOMEM; }, 7,
                                 [](std::function<void()>) -> std::thread { throw std::bad_alloc(); }};
  EXPECT_NO_THROW(rt::populate_in_parallel(nullptr, 0, [](std::int64_t) { FAIL(); }, calls));
}

}  // namespace
