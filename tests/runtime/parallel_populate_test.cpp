// Populating a fresh block from several threads: every page present afterwards, whatever
// the kernel answers and however many helpers start, or std::bad_alloc when a piece finds
// no memory; every helper has ended either way.

#include "runtime/core/state/parallel_populate.hpp"

#include <sys/mman.h>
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

namespace {

using test_support::PrintTo;

// Three pieces, the last one short; below the size that allocate_large_block populates
// itself, so that its block comes fresh.
constexpr std::size_t block_bytes = 2 * rt::populate_piece_bytes + rt::huge_page_bytes;
constexpr std::size_t piece_count = 3;
static_assert(block_bytes < rt::parallel_populate_bytes);

std::size_t absent_pages(void* block, std::size_t bytes) {
  const std::size_t page = sysconf(_SC_PAGESIZE);
  std::vector<unsigned char> present((bytes + page - 1) / page);
  if (mincore(block, bytes, present.data()) != 0) return present.size();
  std::size_t absent = 0;
  for (const unsigned char flags : present) absent += (flags & 1) == 0;
  return absent;
}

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
    rt::populate_in_parallel(block, block_bytes, calls);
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

TEST(parallel_populate, a_large_block_comes_present_from_its_size_on) {
  const std::size_t page = sysconf(_SC_PAGESIZE);
  for (const std::size_t bytes : {rt::parallel_populate_bytes - rt::huge_page_bytes, rt::parallel_populate_bytes + 1}) {
    void* block = rt::allocate_large_block(bytes);
    const std::size_t pages = (bytes + page - 1) / page;
    EXPECT_EQ(absent_pages(block, bytes), bytes >= rt::parallel_populate_bytes ? 0 : pages) << bytes;
    rt::release_large_block(block, bytes);
  }
}

TEST(parallel_populate, an_empty_block_asks_nothing) {
  const rt::populate_calls calls{[](void*, std::size_t) { return ENOMEM; }, 7,
                                 [](std::function<void()>) -> std::thread { throw std::bad_alloc(); }};
  EXPECT_NO_THROW(rt::populate_in_parallel(nullptr, 0, calls));
}

}  // namespace
