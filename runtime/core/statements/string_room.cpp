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
    populate_in_parallel(target.data(), target.capacity(), [line](std::int64_t rounds_done) {
      note_populate_round(rounds_done);
      end_statement(line);
    });
  } catch (...) {
    free_string(target);
    throw;
  }
}

}  // namespace rt
