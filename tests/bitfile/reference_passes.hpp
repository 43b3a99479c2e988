#pragma once
// Both passes statement by statement, one byte or group at a time with its display after
// it: the per-item loop whose output, pages and variables the block passes must give.

#include <cstdint>

#include "bitfile/bitfile_program.hpp"
#include "runtime/core/state/program_string.hpp"
#include "runtime/core/statements/statement_check.hpp"

namespace bitfile::testing {

inline section reference_ascii_to_base2(bitfile_program& program) {
  rt::assign_string(program.output_data, rt::new_string());
  rt::end_statement();
  const std::int64_t length = std::ssize(program.file_data);
  for (std::int64_t at = 1; at <= length; ++at) {
    program.position = static_cast<std::int32_t>(at);
    rt::end_statement();
    program.ascii_byte_step();
    program.ascii_byte_display();
  }
  return program.write_output();
}

inline section reference_base2_to_ascii(bitfile_program& program) {
  rt::assign_string(program.output_data, rt::new_string());
  rt::end_statement();
  const std::int64_t length = std::ssize(program.file_data);
  for (std::int64_t at = 1; at <= length; at += 8) {
    program.position = static_cast<std::int32_t>(at);
    rt::end_statement();
    program.base2_group_step();
    program.base2_byte_display();
  }
  return program.write_output();
}

}  // namespace bitfile::testing
