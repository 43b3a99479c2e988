// The restart that ends every pass: whichever way a pass ends, the main menu comes back
// with every variable at its start value, and keys typed ahead are still queued for it.

#include "tests/pixeltext/pixeltext_session.hpp"
#include "tests/support/case_name.hpp"

namespace pixeltext_test {
namespace {

using test_support::PrintTo;

// The state at the main menu of a fresh start: only esc_char, which the menu's first step
// sets, differs from the start values.
void expect_start_values(pixeltext_session& session) {
  const pixeltext::pixeltext_program& program = session.program;
  EXPECT_EQ(program.esc_char, "\x1b");
  for (const rt::program_string* text : {&program.menu_key, &program.typed_text, &program.file_name,
                                         &program.bit_string, &program.bit_char, &program.answer_key,
                                         &program.edit_key}) {
    EXPECT_EQ(*text, "");
  }
  for (const std::int32_t number : {std::int32_t{program.file_number}, program.char_index, program.bit_pos,
                                    std::int32_t{program.pixel_y}, std::int32_t{program.pixel_x},
                                    std::int32_t{program.pixel_color}, program.last_lit_index, program.trim_start,
                                    program.bit_count, std::int32_t{program.pad_remainder}}) {
    EXPECT_EQ(number, 0);
  }
  EXPECT_TRUE(program.return_stack.empty());
  EXPECT_EQ(rt::error_handler_state(), rt::handler_state::armed);
  EXPECT_EQ(session.harness.state().files.open_count(), 0);
}

struct pass_case {
  const char* name;
  std::string keys;  // typed from the first main menu; the pass ends in a restart
};

// "bits" is a bit file and "folder" a folder in every case's directory.
const pass_case passes[] = {
    {"EscOnAnEmptyEditor", "t\x1b"},
    {"NoAtTheSaveQuestion", "tA\x1bn"},
    {"Saved", "tA\x1bysaved\r"},
    {"EmptyNameThenNo", "tA\x1by\rn"},
    {"HandledErrorThenNo", "tA\x1byfolder\r\rn"},
    {"EmptyExistingFileName", "p\r"},
    {"RefusedNameThenEmpty", "pfolder\r\r"},
    {"EnterAfterDrawing", "pbits\r\r"},
};

class PassEnd : public testing::TestWithParam<pass_case> {};

TEST_P(PassEnd, RestartsAtTheMainMenuWithEveryVariableCleared) {
  pixeltext_session session;
  write_file(session.path("bits"), "0110" + std::string(1000, '1'));
  fs::create_directory(session.path("folder"));
  ASSERT_TRUE(session.idle());
  session.harness.type(GetParam().keys);
  ASSERT_TRUE(session.idle()) << session.dump();
  expect_main_menu(session);
  expect_start_values(session);
}

// The whole script waits in the keyboard buffer before the menu takes its first key: the
// restart leaves the rest there and the new main menu takes the "p" at its end.
TEST_P(PassEnd, KeepsKeysTypedAheadForTheNextMenu) {
  pixeltext_session session;
  write_file(session.path("bits"), "0110" + std::string(1000, '1'));
  fs::create_directory(session.path("folder"));
  ASSERT_TRUE(session.idle());
  session.type_ahead(GetParam().keys + "p");
  ASSERT_TRUE(session.idle()) << session.dump();
  expect_existing_file_prompt(session);
  EXPECT_EQ(session.program.menu_key, "P");
}

INSTANTIATE_TEST_SUITE_P(Ways, PassEnd, testing::ValuesIn(passes),
                         test_support::case_name{});

}  // namespace
}  // namespace pixeltext_test
