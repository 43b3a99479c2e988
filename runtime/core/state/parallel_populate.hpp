#pragma once
// Makes a fresh block of memory present from several threads at once. The first touch of
// memory that the machine has handed back to its host is dear, and one thread pays it
// alone for the whole block; a few threads, each taking its next piece from a shared
// counter, pay it side by side. The threads touch nothing but the block.
//
// The calling thread works too, and between its pieces it alone runs the check that the
// caller gives (the run's per-statement check), so that Pause and the end of the run act
// within a piece's work even while gigabytes are made present. While the check has
// something to do and while it runs, the helpers take no piece; otherwise they never wait
// for each other, since on a busy machine every wait for a thread the system holds back
// costs the whole pace.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

namespace rt {

// Pieces handed out to the threads one at a time: long enough that the populate calls,
// which hold the process's memory map, are rare; short enough that a check waits for at
// most a few milliseconds of one thread's work on cold memory.
inline constexpr std::size_t populate_piece_bytes = std::size_t{4} << 20;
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

// The kernel's populate call where it has one, and as many helpers as the CPUs that the
// process may run on allow beside the calling thread, up to most_populate_threads in all.
populate_calls system_populate_calls();

// The check between pieces.
struct populate_check {
  // True when the check has something to do (an event waits for it): the helpers then
  // take no piece until it has run. Read before every piece; empty = never.
  std::function<bool()> due;
  // Runs on the calling thread after each piece it has made present, with the count of
  // those pieces. It may hold the thread, while the helpers wait without working, or
  // throw: the helpers then end, and the exception leaves populate_in_parallel.
  std::function<void(std::int64_t own_pieces_done)> run;
};

// Makes every page of the fresh, all-zero block [block, block + bytes) present, and
// returns when every thread has ended. A helper that cannot be started leaves its pieces
// to the others. std::bad_alloc when there is no memory for the block; its pages are then
// only partly present, and the caller gives the block back, as it does when the check
// throws.
void populate_in_parallel(void* block, std::size_t bytes, const populate_check& check = {},
                          const populate_calls& calls = system_populate_calls());

}  // namespace rt
