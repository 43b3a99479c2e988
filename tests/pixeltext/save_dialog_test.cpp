// The save dialog: its question and new-file prompt, the names it refuses or fails on,
// and the file it writes.

#include <sys/mount.h>

#include <algorithm>
#include <cctype>

#include "tests/pixeltext/pixeltext_session.hpp"

namespace pixeltext_test {
namespace {

const placed_text title = {1, 24, "TEXT TO PIXELS & PIXELS TO TEXT", 9};
const placed_text question = {3, 1, "Save Binary Pixel Data to New File? ", 2};
const placed_text new_file_prompt = {6, 1, "NEW File [d:][\\path\\]FileName.txt: ", 2};

void expect_question(pixeltext_session& session) {
  session.expect_text_screen({title, question, {3, 37, "(Y/N)", 14}});
  session.expect_cursor(3, 42);
  EXPECT_EQ(session.screen().window_top, 3);
  EXPECT_EQ(session.screen().window_bottom, 24);
}

void expect_prompt(pixeltext_session& session) {
  session.expect_text_screen({title, question, {3, 37, "<Y>  ", 14}, new_file_prompt});
  session.expect_cursor(6, 36);
  EXPECT_EQ(session.screen().window_top, 6);
  EXPECT_EQ(session.screen().window_bottom, 24);
}

// Scans `text` and answers Y: the new-file prompt waits.
void reach_prompt(pixeltext_session& session, std::string_view text = "A") {
  type_and_scan(session, text);
  session.harness.type("y");
  ASSERT_TRUE(session.idle()) << session.dump();
}

// After a failure the handler brings the prompt back, with return point 3 still pending.
void expect_prompt_after_error(pixeltext_session& session) {
  expect_prompt(session);
  EXPECT_EQ(rt::error_handler_state(), rt::handler_state::armed);
  EXPECT_EQ(session.harness.state().signals.error_code.load(), 0);
  EXPECT_EQ(session.harness.state().files.open_count(), 0);
  EXPECT_EQ(session.program.return_stack, std::vector{pixeltext::section::restart});
  EXPECT_TRUE(session.harness.boxes().shown.empty());
}

std::vector<std::string> folder_contents(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.push_back(fs::relative(entry.path(), folder).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SaveDialog, QuestionScreen) {
  pixeltext_session session;
  type_and_scan(session, "A");
  expect_question(session);
}

class SaveAnswer : public testing::TestWithParam<char> {};

TEST_P(SaveAnswer, YesAsksForANameAndNoGoesBackToTheMenu) {
  pixeltext_session session;
  type_and_scan(session, "A");
  session.harness.press(std::uint8_t(GetParam()));
  ASSERT_TRUE(session.idle());
  if (std::toupper(GetParam()) == 'Y') {
    expect_prompt(session);
  } else {
    expect_main_menu(session);
    EXPECT_TRUE(folder_contents(session.folder.path()).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, SaveAnswer, testing::Values('Y', 'y', 'N', 'n'), [](const auto& test) {
  return std::string(1, test.param) + (std::isupper(test.param) ? "_upper" : "_lower");
});

TEST(SaveDialog, QuestionDropsEveryOtherKey) {
  pixeltext_session session;
  type_and_scan(session, "A");
  const std::vector<key_step> dropped = {"\r", "\x1b", "5", "q", " ", "\t", rt::special_key::f1,
                                         rt::special_key::up};
  for (const key_step& key : dropped) {
    SCOPED_TRACE(key_step_name(key));
    session.press({key});
    ASSERT_TRUE(session.idle());
    expect_question(session);
  }
  session.harness.type("y");
  ASSERT_TRUE(session.idle());
  expect_prompt(session);
}

class SaveEmptyName : public testing::TestWithParam<const char*> {};

TEST_P(SaveEmptyName, GoesBackToTheQuestion) {
  pixeltext_session session;
  reach_prompt(session);
  session.harness.type(GetParam());
  ASSERT_TRUE(session.idle());
  expect_question(session);
  EXPECT_TRUE(folder_contents(session.folder.path()).empty());
  session.harness.type("n");
  ASSERT_TRUE(session.idle());
  expect_main_menu(session);
}

INSTANTIATE_TEST_SUITE_P(Names, SaveEmptyName, testing::Values("\r", "    \r"));

// The saved file is exactly the bit text: no header, no line end; the menu follows at once.
TEST(SaveDialog, WritesExactlyTheBitTextAndReturnsToTheMenu) {
  pixeltext_session session;
  reach_prompt(session, "Hello");
  const std::string bits(session.program.bit_string);
  ASSERT_EQ(bits, expected_bits("Hello"));
  session.harness.type("  hello bits  \r");
  ASSERT_TRUE(session.idle());
  expect_main_menu(session);
  EXPECT_EQ(folder_contents(session.folder.path()), std::vector<std::string>{"hello bits"});
  EXPECT_EQ(read_file(session.path("hello bits")), bits);
  EXPECT_EQ(session.program.bit_string, "");
  EXPECT_EQ(session.harness.state().files.open_count(), 0);
}

TEST(SaveDialog, EmptyBitTextMakesAnEmptyFile) {
  pixeltext_session session;
  reach_prompt(session, " \t\r ");
  ASSERT_EQ(session.program.bit_string, "");
  session.harness.type("empty\r");
  ASSERT_TRUE(session.idle());
  expect_main_menu(session);
  ASSERT_TRUE(fs::is_regular_file(session.path("empty")));
  EXPECT_EQ(fs::file_size(session.path("empty")), 0u);
  EXPECT_TRUE(session.harness.boxes().shown.empty());
}

TEST(SaveDialog, ExistingNameIsAskedAgainAndItsFileLeftAlone) {
  pixeltext_session session;
  write_file(session.path("taken"), "keep me");
  reach_prompt(session);
  for (int attempt = 0; attempt < 2; ++attempt) {
    session.harness.type(" taken\r");
    ASSERT_TRUE(session.idle());
    expect_prompt(session);
  }
  EXPECT_EQ(read_file(session.path("taken")), "keep me");
  session.harness.type("fresh\r");
  ASSERT_TRUE(session.idle());
  expect_main_menu(session);
  EXPECT_EQ(read_file(session.path("fresh")), expected_bits("A"));
  EXPECT_EQ(read_file(session.path("taken")), "keep me");
}

// A name that is free when checked but not when the file is made: a symbolic link that
// points nowhere (never followed), or a file that another process makes in between.
class SaveTakenName : public testing::TestWithParam<bool> {};
TEST_P(SaveTakenName, IsAskedAgainAndTheOtherFileLeftAlone) {
  const bool dangling_link = GetParam();
  pixeltext_session session;
  if (dangling_link) fs::create_symlink(session.path("elsewhere"), session.path("taken"));
  reach_prompt(session);
  if (!dangling_link) {
    session.harness.state().files.before_open = [&session] {
      if (!fs::exists(session.path("taken"))) write_file(session.path("taken"), "theirs");
    };
  }
  session.harness.type("taken\r");
  ASSERT_TRUE(session.idle());
  expect_prompt_after_error(session);
  if (dangling_link) {
    EXPECT_FALSE(fs::exists(session.path("elsewhere"))) << "the link was followed";
  } else {
    EXPECT_EQ(read_file(session.path("taken")), "theirs");
  }
  session.harness.type("mine\r");
  ASSERT_TRUE(session.idle());
  expect_main_menu(session);
  EXPECT_EQ(read_file(session.path("mine")), expected_bits("A"));
}
INSTANTIATE_TEST_SUITE_P(Ways, SaveTakenName, testing::Bool(),
                         [](const auto& test) { return test.param ? "DanglingLink" : "MadeAfterTheCheck"; });

// Names that cannot be created go through the error handler back to the prompt; nothing is
// left on disk.
class SaveFailingName : public testing::TestWithParam<const char*> {};

TEST_P(SaveFailingName, IsAskedAgainAndCreatesNothing) {
  pixeltext_session session;
  fs::create_directory(session.path("folder"));
  reach_prompt(session);
  session.harness.type(std::string(GetParam()) + "\r");
  ASSERT_TRUE(session.idle());
  expect_prompt_after_error(session);
  EXPECT_EQ(session.program.file_name, GetParam());
  EXPECT_EQ(folder_contents(session.folder.path()), std::vector<std::string>{"folder"});
  EXPECT_TRUE(fs::is_directory(session.path("folder")));
  // A good name afterwards saves, and the pending return point leads to the menu.
  session.harness.type("good\r");
  ASSERT_TRUE(session.idle());
  expect_main_menu(session);
  EXPECT_EQ(read_file(session.path("good")), expected_bits("A"));
}

INSTANTIATE_TEST_SUITE_P(Names, SaveFailingName,
                         testing::Values("folder", "missing/name", "missing\\name", "folder/missing/name",
                                         "k\x01.bpd", "e\x1bx.bpd", "c:x.bpd"));

TEST(SaveDialog, EmptyNameAndNoAfterAFailureReturnToTheMenu) {
  pixeltext_session session;
  reach_prompt(session);
  session.harness.type("missing/name\r");
  ASSERT_TRUE(session.idle());
  expect_prompt_after_error(session);
  session.harness.type("\r");
  ASSERT_TRUE(session.idle());
  expect_question(session);
  session.harness.type("n");
  ASSERT_TRUE(session.idle());
  expect_main_menu(session);
  EXPECT_TRUE(session.program.return_stack.empty());
}

// The handler is disarmed by every restart and armed again by the menu: a failure in a
// later pass is handled like the first.
TEST(SaveDialog, FailureInALaterPassIsHandledTheSameWay) {
  pixeltext_session session;
  fs::create_directory(session.path("folder"));
  for (const std::string text : {"A", "B"}) {
    SCOPED_TRACE(text);
    reach_prompt(session, text);
    session.harness.type("folder\r");
    ASSERT_TRUE(session.idle());
    expect_prompt_after_error(session);
    session.harness.type("missing/" + text + "\r");
    ASSERT_TRUE(session.idle());
    expect_prompt_after_error(session);
    session.harness.type(text + "\r");
    ASSERT_TRUE(session.idle());
    expect_main_menu(session);
    EXPECT_EQ(read_file(session.path(text)), expected_bits(text));
  }
}

// A saved file shown again by the viewer: the typed text in yellow, its first lit pixel row
// at the top of the picture.
TEST(SaveDialog, SavedFileIsShownAgainByTheViewer) {
  pixeltext_session session;
  reach_prompt(session, "Hi!");
  session.harness.type("hi\rphi\r");
  ASSERT_TRUE(session.idle());
  ASSERT_EQ(session.screen().mode.load(), rt::picture_screen) << session.dump();
  const int first_lit_row = 2;  // no glyph of "Hi!" sets its two top rows
  for (int y = 0; y < rt::glyph_height - first_lit_row; ++y) {
    for (int x = 0; x < 3 * rt::glyph_width; ++x) {
      EXPECT_EQ(session.screen().pixels[y * rt::picture_width + x].load(),
                drawn_pixel("Hi!", x, y + first_lit_row) ? 14 : 0)
          << "pixel (" << x << ", " << y << ")";
    }
  }
}

// A tmpfs mounted in the test's folder; the test skips where mounting is not allowed.
class mounted_tmpfs {
 public:
  mounted_tmpfs(const fs::path& where, const char* options) : where_(where) {
    fs::create_directory(where_);
    mounted_ = mount("tmpfs", where_.c_str(), "tmpfs", 0, options) == 0;
  }
  ~mounted_tmpfs() {
    if (mounted_) umount2(where_.c_str(), MNT_DETACH);
  }
  mounted_tmpfs(const mounted_tmpfs&) = delete;
  mounted_tmpfs& operator=(const mounted_tmpfs&) = delete;
  bool mounted() const { return mounted_; }

 private:
  fs::path where_;
  bool mounted_ = false;
};

// A write that fails on a full disk leaves the new file behind; its name now counts as
// existing and is asked again.
TEST(SaveDialog, FailedWriteLeavesTheFileWhoseNameIsThenRefused) {
  pixeltext_session session;
  mounted_tmpfs disk(session.path("disk"), "size=64k");
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
  write_file(session.path("disk") / "filler", std::string(1 << 20, 'x'));
  reach_prompt(session);
  session.harness.type("disk/out\r");
  ASSERT_TRUE(session.idle());
  expect_prompt_after_error(session);
  ASSERT_TRUE(fs::is_regular_file(session.path("disk") / "out"));
  EXPECT_LT(fs::file_size(session.path("disk") / "out"), expected_bits("A").size());
  session.harness.type("disk/out\r");
  ASSERT_TRUE(session.idle());
  expect_prompt(session);
  session.harness.type("\rn");
  ASSERT_TRUE(session.idle());
  expect_main_menu(session);
}

TEST(SaveDialog, WriteProtectedMediumIsAskedAgain) {
  pixeltext_session session;
  mounted_tmpfs disk(session.path("disk"), "ro");
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
  reach_prompt(session);
  session.harness.type("disk/out\r");
  ASSERT_TRUE(session.idle());
  expect_prompt_after_error(session);
  EXPECT_FALSE(fs::exists(session.path("disk") / "out"));
  session.harness.type("\rn");
  ASSERT_TRUE(session.idle());
  expect_main_menu(session);
}

}  // namespace
}  // namespace pixeltext_test
