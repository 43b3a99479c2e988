#include "parallel_populate.hpp"

#include <sched.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <new>

namespace rt {

namespace {

constexpr std::size_t small_page_bytes = 4096;

int kernel_populate(void* start, std::size_t length) {
#ifdef MADV_POPULATE_WRITE
  return madvise(start, length, MADV_POPULATE_WRITE) == 0 ? 0 : errno;
#else
  (void)start;
  (void)length;
  return EINVAL;
#endif
}

// The CPUs that this process may run on, which a container or `taskset` can make fewer
// than the machine has.
unsigned usable_cpus() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
  return std::max(1u, std::thread::hardware_concurrency());  // a machine of more CPUs than the set holds
}

// One write in every small page makes the kernel fault each in. The block is fresh and
// all zero, so writing a zero changes nothing in it.
void write_every_page(char* start, std::size_t length) {
  for (std::size_t at = 0; at < length; at += small_page_bytes) static_cast<volatile char*>(start)[at] = 0;
}

// False when there is no memory for the piece.
bool populate_piece(const populate_calls& calls, char* start, std::size_t length) {
  for (;;) {
    const int failure = calls.populate_for_writing(start, length);
    if (failure == 0) return true;
    // EINTR and EAGAIN say only that the kernel stopped early; the call starts again.
    if (failure == EINTR || failure == EAGAIN) continue;
    if (failure != EINVAL) return false;
    write_every_page(start, length);
    return true;
  }
}

// The pieces of one block, handed out to whichever thread asks next.
struct populate_work {
  char* block;
  std::size_t bytes;
  const populate_check& check;
  const populate_calls& calls;
  std::atomic<std::size_t> next_piece{0};
  std::atomic<bool> out_of_memory{false};
  // Set by the calling thread while it runs the check.
  std::atomic<bool> checking{false};
  std::atomic<bool> ending{false};
  // Bumped after each check that ran, and when the helpers must end; waiting helpers
  // wait on it. Until the helpers are all made, checking holds them: making a thread
  // changes the memory map, and would wait behind every populate call already running.
  std::atomic<unsigned> wake_ups{0};

  // The start of the next piece to make present; `bytes` or more when none is left or
  // memory ran out.
  std::size_t take_piece() {
    if (out_of_memory.load(std::memory_order_relaxed)) return bytes;
    return next_piece.fetch_add(1, std::memory_order_relaxed) * populate_piece_bytes;
  }

  // False when there is no memory for the piece at `start`.
  bool populate_at(std::size_t start) {
    if (populate_piece(calls, block + start, std::min(populate_piece_bytes, bytes - start))) return true;
    out_of_memory.store(true, std::memory_order_relaxed);
    return false;
  }

  // The event is read before `checking`: the check clears the event only once checking
  // is set, so a helper that finds neither comes after the check.
  bool helpers_must_wait() const { return (check.due && check.due()) || checking.load(); }

  void help() {
    for (;;) {
      const unsigned seen = wake_ups.load();
      if (ending.load()) return;
      if (helpers_must_wait()) {
        wake_ups.wait(seen);
        continue;
      }
      const std::size_t start = take_piece();
      if (start >= bytes || !populate_at(start)) return;
    }
  }

  void run_check(std::int64_t own_pieces_done) {
    checking.store(true);
    check.run(own_pieces_done);
    wake_helpers();
  }

  void wake_helpers() {
    checking.store(false);
    wake_ups.fetch_add(1);
    wake_ups.notify_all();
  }
};

// The helper threads of one block; they end and are joined however the populate ends.
class populate_helpers {
 public:
  populate_helpers(populate_work& work, std::size_t count) : work_(work) {
    work.checking.store(true);
    for (; made_ < count; ++made_) {
      try {
        threads_[made_] = work.calls.start_helper([&work] { work.help(); });
      } catch (const std::exception&) {
        // std::system_error, or std::bad_alloc for the thread's own state: the helpers
        // made so far and the calling thread share the pieces.
        break;
      }
    }
    work.wake_helpers();
  }
  ~populate_helpers() {
    work_.ending.store(true);
    work_.wake_helpers();
    for (std::size_t at = 0; at < made_; ++at) threads_[at].join();
  }
  populate_helpers(const populate_helpers&) = delete;
  populate_helpers& operator=(const populate_helpers&) = delete;

 private:
  populate_work& work_;
  std::array<std::thread, most_populate_threads - 1> threads_;
  std::size_t made_ = 0;
};

}  // namespace

populate_calls system_populate_calls() {
  return {kernel_populate, std::min(usable_cpus(), most_populate_threads) - 1,
          [](std::function<void()> work) { return std::thread(std::move(work)); }};
}

void populate_in_parallel(void* block, std::size_t bytes, const populate_check& check, const populate_calls& calls) {
  if (bytes == 0) return;
  populate_work work{static_cast<char*>(block), bytes, check, calls};
  const std::size_t pieces = (bytes + populate_piece_bytes - 1) / populate_piece_bytes;
  // No more helpers than pieces beside the calling thread's own.
  const std::size_t helper_count =
      std::min({std::size_t{calls.helper_threads}, std::size_t{most_populate_threads - 1}, pieces - 1});
  // Taken before the helpers begin, so that the calling thread has a piece of its own,
  // and the check a turn, however the system runs the threads.
  std::size_t own_piece = work.take_piece();
  {
    const populate_helpers helpers(work, helper_count);
    for (std::int64_t own_pieces_done = 1; own_piece < bytes && work.populate_at(own_piece); ++own_pieces_done) {
      if (check.run) work.run_check(own_pieces_done);
      own_piece = work.take_piece();
    }
  }
  if (work.out_of_memory.load()) throw std::bad_alloc();
}

}  // namespace rt
