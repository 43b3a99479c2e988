// The main menu of pixeltext: its screen, the way out, the two choices and the keys it
// drops.

#include <cctype>

#include "tests/pixeltext/pixeltext_session.hpp"
#include "tests/support/case_name.hpp"

namespace pixeltext_test {
namespace {

using test_support::PrintTo;

// A fresh session, once idle, waits at the main menu with the Esc string set, no menu key yet, the
// error handler armed and no pending returns.
TEST(MainMenu, FirstStartDrawsTheMenuAndArmsTheHandler) {
  pixeltext_session session;
  ASSERT_TRUE(session.idle()) << session.dump();
  expect_main_menu(session);
  EXPECT_EQ(session.program.esc_char, "\x1b");
  EXPECT_EQ(session.program.menu_key, "");
  EXPECT_EQ(rt::error_handler_state(), rt::handler_state::armed);
  EXPECT_TRUE(session.program.return_stack.empty());
}

struct quit_case {
  const char* name;
  // Only the modifiers differ between the cases; the key code pressed is 13 in both.
  rt::key_modifiers modifiers;
};

class MainMenuQuit : public testing::TestWithParam<quit_case> {};

// Enter and Ctrl+M both give code 13: the run ends at once, with no echo and no box.
TEST_P(MainMenuQuit, EndsTheRunWithoutEcho) {
  pixeltext_session session;
  ASSERT_TRUE(session.idle());
  session.harness.press(13, GetParam().modifiers);
  ASSERT_TRUE(session.idle());
  EXPECT_TRUE(session.harness.ended());
  EXPECT_TRUE(session.harness.state().signals.program_finished.load());
  EXPECT_FALSE(session.harness.ended_by_critical_error());
  EXPECT_TRUE(session.harness.boxes().shown.empty());
  EXPECT_EQ(session.harness.state().files.open_count(), 0);
  // The screen after quitting is still exactly the menu, which is how the test shows that nothing
  // was echoed.
  session.expect_text_screen(main_menu_screen);
}

INSTANTIATE_TEST_SUITE_P(Keys, MainMenuQuit,
                         testing::Values(quit_case{"Enter", {}}, quit_case{"CtrlM", {.ctrl = true}}),
                         test_support::case_name{});

class MainMenuChoice : public testing::TestWithParam<char> {};

// The P screen shows the echo "<P>"; the T screen is cleared before the editor's hint.
TEST_P(MainMenuChoice, TakesTheUpperCaseLetterAndEntersItsMode) {
  pixeltext_session session;
  ASSERT_TRUE(session.idle());
  // The letter is pressed as its byte, so lower and upper case reach the program unchanged.
  session.harness.press(std::uint8_t(GetParam()));
  ASSERT_TRUE(session.idle());
  // The stored key is upper case whichever case was typed: 't' and 'T' both give "T".
  EXPECT_EQ(session.program.menu_key, std::string(1, char(std::toupper(GetParam()))));
  // The check follows the stored key, so "T" expects the empty editor and "P" the existing-file
  // prompt.
  if (session.program.menu_key == "T") {
    expect_empty_editor(session);
  } else {
    expect_existing_file_prompt(session);
  }
}

INSTANTIATE_TEST_SUITE_P(Letters, MainMenuChoice,
                         testing::Values('t', 'T', 'p', 'P'), [](const auto& test) {
                           // Case-sensitive names keep the four cases apart, for example 't' gives
                           // "t_lower" and 'T' gives "T_upper".
                           return std::string(1, test.param) + (std::isupper(test.param) ? "_upper" : "_lower");
                         });

TEST(MainMenu, DropsEveryOtherKeyWithoutASign) {
  pixeltext_session session;
  ASSERT_TRUE(session.idle());
  const std::vector<key_step> dropped = {
      "a", "x", "Q", "5", " ", "\x1b", "\b", "\t", "\x01", "\x7f", "\xe9",
      rt::special_key::f1, rt::special_key::up, rt::special_key::home, rt::special_key::delete_key};
  for (const key_step& key : dropped) {
    // The trace names the key that left the menu changed if a check fails.
    SCOPED_TRACE(key_step_name(key));
    session.press({key});
    ASSERT_TRUE(session.idle());
    expect_main_menu(session);
  }
  // A key after them still counts.
  session.harness.type("p");
  ASSERT_TRUE(session.idle());
  expect_existing_file_prompt(session);
}

// Both keys are queued before the first wait for idle; 'x' is dropped and 'p' is still taken.
TEST(MainMenu, TakesKeysTypedAheadInOrder) {
  pixeltext_session session;
  EXPECT_TRUE(session.harness.press_now('x'));
  EXPECT_TRUE(session.harness.press_now('p'));
  ASSERT_TRUE(session.idle());
  EXPECT_EQ(session.program.menu_key, "P");
  expect_existing_file_prompt(session);
}

}  // namespace
}  // namespace pixeltext_test
