#include "parallel_populate.hpp"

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
  const populate_calls& calls;
  std::atomic<std::size_t> next_piece{0};
  std::atomic<bool> out_of_memory{false};
  // Closed while the helpers are being made: making a thread changes the memory map,
  // and would wait behind every populate call already running.
  std::atomic<bool> gate_open{false};

  void run() {
    gate_open.wait(false);
    while (!out_of_memory.load(std::memory_order_relaxed)) {
      const std::size_t start = next_piece.fetch_add(1, std::memory_order_relaxed) * populate_piece_bytes;
      if (start >= bytes) return;
      if (!populate_piece(calls, block + start, std::min(populate_piece_bytes, bytes - start))) {
        out_of_memory.store(true, std::memory_order_relaxed);
      }
    }
  }
};

}  // namespace

populate_calls system_populate_calls() {
  const unsigned hardware_threads = std::max(1u, std::thread::hardware_concurrency());
  return {kernel_populate, std::min(hardware_threads, most_populate_threads) - 1,
          [](std::function<void()> work) { return std::thread(std::move(work)); }};
}

void populate_in_parallel(void* block, std::size_t bytes, const populate_calls& calls) {
  if (bytes == 0) return;
  populate_work work{static_cast<char*>(block), bytes, calls};
  const std::size_t pieces = (bytes + populate_piece_bytes - 1) / populate_piece_bytes;
  // No more helpers than pieces beside the calling thread's own.
  const std::size_t helper_count =
      std::min({std::size_t{calls.helper_threads}, std::size_t{most_populate_threads - 1}, pieces - 1});
  std::array<std::thread, most_populate_threads - 1> helpers;
  for (std::size_t made = 0; made < helper_count; ++made) {
    try {
      helpers[made] = calls.start_helper([&work] { work.run(); });
    } catch (const std::exception&) {
      // std::system_error, or std::bad_alloc for the thread's own state: the helpers made
      // so far and this thread share its pieces.
      break;
    }
  }
  work.gate_open.store(true);
  work.gate_open.notify_all();
  work.run();
  for (std::thread& helper : helpers) {
    if (helper.joinable()) helper.join();
  }
  if (work.out_of_memory.load()) throw std::bad_alloc();
}

}  // namespace rt
