#pragma once
// Makes a fresh block of memory present from several threads at once. The first touch of
// memory that the machine has handed back to its host is dear, and one thread pays it
// alone for the whole block; a few threads, each taking its next piece from a shared
// counter, pay it side by side. The threads touch nothing but the block.

#include <cstddef>
#include <functional>
#include <thread>

namespace rt {

// Pieces handed out to the threads one at a time. The kernel holds the process's memory
// map for each populate call, so a piece must be long enough for that to be rare, and
// short enough that the threads end together.
inline constexpr std::size_t populate_piece_bytes = std::size_t{16} << 20;
// The most threads that populate one block, the calling one included.
inline constexpr unsigned most_populate_threads = 8;

// What populating needs from the system; tests put stand-ins in.
struct populate_calls {
  // Makes [start, start + length) present and writable: 0, or the errno value of the
  // failure. EINVAL means the kernel cannot and the pages are written one by one instead;
  // any other failure means there is no memory for them.
  std::function<int(void* start, std::size_t length)> populate_for_writing;
  // Helper threads beside the calling one.
  unsigned helper_threads = 0;
  // Starts one helper on `work`; throws std::system_error when the system cannot.
  std::function<std::thread(std::function<void()> work)> start_helper;
};

// The kernel's populate call where it has one, and as many helpers as the hardware runs
// beside the calling thread, up to most_populate_threads in all.
populate_calls system_populate_calls();

// Makes every page of the fresh, all-zero block [block, block + bytes) present, and
// returns when every thread has ended. A helper that cannot be started leaves its pieces
// to the others. std::bad_alloc when there is no memory for the block; its pages are then
// only partly present, and the caller gives the block back.
void populate_in_parallel(void* block, std::size_t bytes, const populate_calls& calls = system_populate_calls());

}  // namespace rt
