#pragma once
// Whether the process can be given more memory: what the machine has left (available
// memory and free swap), the process's own limits on its address space and its data, and
// what its memory cgroups leave it, when set. The kernel grants a reservation far beyond
// what it can back, so a request of many gigabytes succeeds and then drives the machine
// into swap or its out-of-memory killer; asking here first turns such a request into the
// "Out of memory" box.

#include <cstdint>

namespace rt {

// True when `bytes` more can be held now. What cannot be read counts as no limit.
bool memory_can_hold(std::int64_t bytes);
// Shows the critical "Out of memory" box at once when `bytes` more cannot be held;
// nothing is allocated for them here.
void require_memory(std::int64_t bytes);

}  // namespace rt
