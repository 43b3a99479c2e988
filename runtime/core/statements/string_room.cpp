#include "string_room.hpp"

#include "memory_room.hpp"
#include "runtime/core/state/large_blocks.hpp"
#include "runtime/core/state/parallel_populate.hpp"
#include "statement_check.hpp"

namespace rt {

void reserve_string(program_string& target, std::int64_t bytes, std::source_location line) {
  // A fresh block, so that populating it changes none of its bytes.
  free_string(target);
  require_memory(bytes);
  if (bytes <= 0) return;
  target.reserve(std::size_t(bytes));
  if (target.capacity() < parallel_populate_bytes) return;
  try {
    // A large string's bytes start at its block's start, which the populate needs aligned.
    const populate_check check{check_due, [line](std::int64_t pieces_done) {
                                 note_populate_piece(pieces_done);
                                 end_statement(line);
                               }};
    populate_in_parallel(target.data(), target.capacity(), check);
  } catch (...) {
    free_string(target);
    throw;
  }
}

}  // namespace rt
