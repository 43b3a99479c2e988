#pragma once
// One way to name the cases of a parameterised test: each case struct has a `name`, the
// generated test is called by it, and GoogleTest prints the case as that name rather than
// as a dump of its bytes. A test file brings the printer into the namespace of its case
// structs with `using test_support::PrintTo;`, where GoogleTest looks for it.

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

namespace test_support {

template <class Case>
concept named_case = requires(const Case& test_case) {
  { std::string_view(test_case.name) };
};

// The name generator for INSTANTIATE_TEST_SUITE_P.
struct case_name {
  template <named_case Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return std::string(info.param.name);
  }
};

template <named_case Case>
void PrintTo(const Case& test_case, std::ostream* out) {
  *out << test_case.name;
}

}  // namespace test_support
