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

// The pieces of one block, handed out to whichever thread asks next, round by round.
struct populate_work {
  char* block;
  std::size_t bytes;
  const populate_calls& calls;
  std::atomic<std::size_t> next_piece{0};
  // The pieces below it may be taken: the end of the round under way.
  std::atomic<std::size_t> round_end{0};
  // Bumped when a round opens, and when the helpers must end; the helpers wait on it. The
  // first round opens only once every helper is made: making a thread changes the memory
  // map, and would wait behind every populate call already running.
  std::atomic<unsigned> round_opened{0};
  std::atomic<bool> ending{false};
  std::atomic<std::size_t> pieces_done{0};
  std::atomic<bool> out_of_memory{false};

  // Takes pieces until none below `end` is left. After a failure the pieces still taken
  // are only counted, so that the round ends at once.
  void work_round(std::size_t end) {
    for (;;) {
      std::size_t piece = next_piece.load(std::memory_order_relaxed);
      do {
        if (piece >= end || ending.load()) return;
      } while (!next_piece.compare_exchange_weak(piece, piece + 1, std::memory_order_relaxed));
      const std::size_t start = piece * populate_piece_bytes;
      if (!out_of_memory.load(std::memory_order_relaxed) &&
          !populate_piece(calls, block + start, std::min(populate_piece_bytes, bytes - start))) {
        out_of_memory.store(true, std::memory_order_relaxed);
      }
      if (pieces_done.fetch_add(1, std::memory_order_release) + 1 == end) pieces_done.notify_one();
    }
  }

  void help() {
    for (unsigned seen = 0;;) {
      round_opened.wait(seen);
      seen = round_opened.load();
      if (ending.load()) return;
      work_round(round_end.load());
    }
  }

  void open_round(std::size_t end) {
    round_end.store(end);
    round_opened.fetch_add(1);
    round_opened.notify_all();
  }

  void wait_for_round(std::size_t end) {
    for (std::size_t done; (done = pieces_done.load(std::memory_order_acquire)) < end;) pieces_done.wait(done);
  }

  void end_helpers() {
    ending.store(true);
    round_opened.fetch_add(1);
    round_opened.notify_all();
  }
};

// The helper threads of one block; they end and are joined however the populate ends.
class populate_helpers {
 public:
  populate_helpers(populate_work& work, std::size_t count) : work_(work) {
    for (; made_ < count; ++made_) {
      try {
        threads_[made_] = work.calls.start_helper([&work] { work.help(); });
      } catch (const std::exception&) {
        // std::system_error, or std::bad_alloc for the thread's own state: the helpers
        // made so far and the calling thread share the pieces.
        break;
      }
    }
  }
  ~populate_helpers() {
    work_.end_helpers();
    for (std::size_t at = 0; at < made_; ++at) threads_[at].join();
  }
  populate_helpers(const populate_helpers&) = delete;
  populate_helpers& operator=(const populate_helpers&) = delete;

  std::size_t count() const { return made_; }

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

void populate_in_parallel(void* block, std::size_t bytes, const between_populate_rounds& between_rounds,
                          const populate_calls& calls) {
  if (bytes == 0) return;
  populate_work work{static_cast<char*>(block), bytes, calls};
  const std::size_t pieces = (bytes + populate_piece_bytes - 1) / populate_piece_bytes;
  // No more helpers than pieces beside the calling thread's own.
  const populate_helpers helpers(
      work, std::min({std::size_t{calls.helper_threads}, std::size_t{most_populate_threads - 1}, pieces - 1}));
  const std::size_t round_pieces = helpers.count() + 1;
  for (std::int64_t rounds_done = 0;;) {
    const std::size_t end = std::min(work.round_end.load() + round_pieces, pieces);
    work.open_round(end);
    work.work_round(end);
    work.wait_for_round(end);
    if (work.out_of_memory.load() || end == pieces) break;
    if (between_rounds) between_rounds(++rounds_done);
  }
  if (work.out_of_memory.load()) throw std::bad_alloc();
}

}  // namespace rt
