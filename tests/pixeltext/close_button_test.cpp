// The window's close button ends pixeltext wherever it waits: quietly, with every file
// closed and nothing written that the user did not finish saving.

#include "tests/pixeltext/pixeltext_session.hpp"
#include "tests/support/case_name.hpp"

namespace pixeltext_test {
namespace {

using test_support::PrintTo;

struct wait_case {
  const char* name;
  std::string keys;  // typed from the main menu; the program then waits here
};

class CloseButton : public testing::TestWithParam<wait_case> {};

TEST_P(CloseButton, EndsTheRunAndWritesNothing) {
  pixeltext_session session;
  write_file(session.path("bits"), std::string(3000, '1'));
  ASSERT_TRUE(session.idle());
  session.harness.type(GetParam().keys);
  ASSERT_TRUE(session.idle()) << session.dump();
  session.harness.close();
  EXPECT_TRUE(session.harness.ended());
  EXPECT_FALSE(session.harness.ended_by_critical_error());
  EXPECT_TRUE(session.harness.boxes().shown.empty());
  EXPECT_EQ(session.harness.state().files.open_count(), 0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(session.folder.path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"bits"});
  EXPECT_EQ(read_file(session.path("bits")), std::string(3000, '1'));
}

INSTANTIATE_TEST_SUITE_P(Waits, CloseButton,
                         testing::Values(wait_case{"MainMenu", ""}, wait_case{"Editor", "tabc"},
                                         wait_case{"SaveQuestion", "tA\x1b"},
                                         wait_case{"NewFilePromptWithAHalfTypedName", "tA\x1byout"},
                                         wait_case{"NewFilePromptAfterAnError", "tA\x1bymissing/out\rout"},
                                         wait_case{"ExistingFilePrompt", "pbi"},
                                         wait_case{"WaitForEnterAfterDrawing", "pbits\r"}),
                         test_support::case_name{});

}  // namespace
}  // namespace pixeltext_test
