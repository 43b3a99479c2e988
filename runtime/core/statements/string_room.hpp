#pragma once
// Room for a long program string before its bytes come: a file read whole, a conversion's
// output, whose length is known before the first byte.

#include <cstdint>
#include <source_location>

#include "runtime/core/state/program_string.hpp"

namespace rt {

// Empties `target` and gives it room for `bytes` bytes. The memory is asked for first
// (require_memory: the "Out of memory" box when it cannot hold them). A room of
// parallel_populate_bytes or more is then made present from several threads, with the
// check after the statement of `line` between the pieces of that work, so that Pause, the
// close button and Ctrl+Break act while gigabytes are made present; when the run ends
// there, or no memory is left for the room, `target` gives the room back.
void reserve_string(program_string& target, std::int64_t bytes,
                    std::source_location line = std::source_location::current());

}  // namespace rt
