// The pixels-to-text mode: the existing-file prompt, which files it accepts, and the
// drawing of a bit text as yellow pixels, 640 characters to a pixel row.

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "runtime/core/state/glyphs.hpp"
#include "tests/pixeltext/pixeltext_session.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/lease_holder.hpp"

namespace pixeltext_test {
namespace {

using test_support::PrintTo;

constexpr int picture_pixels = rt::picture_width * rt::picture_height;
constexpr std::string_view restart_hint = "Hit <Enter> to Restart";

// Waits until the first main menu is idle, types "p" and waits again, so the existing-file prompt
// is on screen when it returns.
void open_viewer(pixeltext_session& session) {
  ASSERT_TRUE(session.idle()) << session.dump();
  session.harness.type("p");
  ASSERT_TRUE(session.idle()) << session.dump();
}

// What a pixel shows before the drawing: the hint's glyphs in white on row 29, columns 29
// to 50 (pixel rows 448 to 463, pixel columns 224 to 399), black elsewhere.
int hint_pixel(int x, int y) {
  // Column 29 and row 29 are 1-based, so 28 glyph cells come before each; with 8-pixel-wide,
  // 16-pixel-high glyphs that gives left 224 and top 448, and right = 224 + 22 × 8 = 400, one past
  // pixel column 399.
  const int left = 28 * rt::glyph_width;
  const int top = 28 * rt::glyph_height;
  const int right = left + int(restart_hint.size()) * rt::glyph_width;
  if (y < top || y >= top + rt::glyph_height || x < left || x >= right) return 0;
  // Picks the hint character under the pixel; for example x = 232 gives (232 − 224) / 8 = 1, the
  // "i", and the remainder and y − top give the pixel inside that glyph, shown as 15 when set.
  const auto character = std::uint8_t(restart_hint[(x - left) / rt::glyph_width]);
  return rt::glyph_pixel_set(character, (x - left) % rt::glyph_width, y - top) ? 15 : 0;
}

// Expects the picture of `bits`: character k lights pixel ((k-1) mod 640, (k-1) div 640)
// in yellow when it is "1"; a "0", and a pixel without a character, keep the hint's pixel.
void expect_picture(pixeltext_session& session, std::string_view bits) {
  // If the picture screen is not showing, the assert ends this helper early and no pixel is
  // compared.
  ASSERT_EQ(session.screen().mode.load(), rt::picture_screen) << session.dump();
  int mismatches = 0;
  // Index 0 holds the pixel of the first character, so a 0-based index i maps to x = i mod 640 and
  // y = i div 640; index 641 is pixel (1, 1).
  for (int index = 0; index < picture_pixels; ++index) {
    const int x = index % rt::picture_width;
    const int y = index / rt::picture_width;
    // Past the end of the bit text, or on a "0", the expected pixel is whatever the hint left
    // there, not plain black.
    const bool lit = index < int(bits.size()) && bits[index] == '1';
    const int expected = lit ? 14 : hint_pixel(x, y);
    const int shown = session.screen().pixels[index].load();
    // Every mismatch is counted, but only the first five each add a failure message, which keeps a
    // wholly wrong picture from flooding the output.
    if (shown != expected && mismatches++ < 5) {
      ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << shown << ", expected " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// A fixed seed makes each case reproducible; the low bit of each draw picks the character, so the
// same seed always gives the same string.
std::string random_bits(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::string bits(count, '0');
  for (char& bit : bits) bit = (random() & 1) ? '1' : '0';
  return bits;
}

TEST(Viewer, PromptKeepsTheMenuAboveAndEchoesTheNameInYellow) {
  pixeltext_session session;
  open_viewer(session);
  expect_existing_file_prompt(session);
  // The prompt's window starts at row 9, so the menu rows above it stay on screen.
  EXPECT_EQ(session.screen().window_top, 9);
  EXPECT_EQ(session.screen().window_bottom, 24);
  session.harness.type("ab");
  ASSERT_TRUE(session.idle());
  // row_text is indexed from 0, so offset 40 is screen column 41, where the echoed name starts;
  // both characters carry attribute 14, yellow, and the cursor moves on to column 43.
  EXPECT_EQ(session.harness.row_text(9).substr(40, 2), "ab");
  EXPECT_EQ(session.harness.attribute(9, 41), 14);
  EXPECT_EQ(session.harness.attribute(9, 42), 14);
  session.expect_cursor(9, 43);
}

// Pairs the name the file has on disk with the text typed at the prompt.
struct name_case {
  const char* file;
  const char* typed;
  // Only the typed text is printed, in quotes, when a case is named in test output.
  friend void PrintTo(const name_case& name, std::ostream* out) { *out << '"' << name.typed << '"'; }
};

class ViewerName : public testing::TestWithParam<name_case> {};

// Blanks around the name go, blanks inside it stay; the file shown is not changed.
TEST_P(ViewerName, IsTrimmedAtBothEnds) {
  pixeltext_session session;
  // 704 characters fill the first pixel row and 64 pixels of the second.
  const std::string bits = "0110" + std::string(700, '1');
  write_file(session.path(GetParam().file), bits);
  open_viewer(session);
  session.harness.type(std::string(GetParam().typed) + "\r");
  ASSERT_TRUE(session.idle());
  // The stored name is the trimmed one, which is the name that opened the file.
  EXPECT_EQ(session.program.file_name, GetParam().file);
  EXPECT_EQ(session.program.bit_string, bits);
  expect_picture(session, bits);
  EXPECT_EQ(read_file(session.path(GetParam().file)), bits);
  // Zero open files after the drawing shows that the viewer closed the file it read.
  EXPECT_EQ(session.harness.state().files.open_count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Names, ViewerName,
                         testing::Values(name_case{"pic", "pic"}, name_case{"pic", "   pic  "},
                                         name_case{"my pic", "  my pic "}));

class ViewerEmptyName : public testing::TestWithParam<const char*> {};

TEST_P(ViewerEmptyName, RestartsAtTheMainMenu) {
  pixeltext_session session;
  open_viewer(session);
  session.harness.type(GetParam());
  ASSERT_TRUE(session.idle());
  expect_main_menu(session);
  // A blank name restarts, so the name and the menu key are back at their start values.
  EXPECT_EQ(session.program.file_name, "");
  EXPECT_EQ(session.program.menu_key, "");
}

INSTANTIATE_TEST_SUITE_P(Names, ViewerEmptyName, testing::Values("\r", "     \r"));

// A folder counts as missing; each time the prompt comes back cleared, without a message.
TEST(Viewer, AsksAgainForAFileGoneBeforeItsOpenAndMakesNone) {
  pixeltext_session session;
  write_file(session.path("bits"), "0101");
  // The hook runs just before the open, so the file exists when the name is checked but is gone
  // when it is opened.
  session.harness.state().files.before_open = [&session] { fs::remove(session.path("bits")); };
  open_viewer(session);
  session.harness.type("bits\r");
  ASSERT_TRUE(session.idle());
  expect_existing_file_prompt(session);
  // The file still being absent shows that the failed open did not create it.
  EXPECT_FALSE(fs::exists(session.path("bits")));
  EXPECT_EQ(session.harness.state().files.open_count(), 0);
  EXPECT_TRUE(session.harness.boxes().shown.empty());
}

TEST(Viewer, ShowsAFileUnderAnotherProcessSLeaseOnceTheHolderLetsItGo) {
  pixeltext_session session;
  const std::string bits = random_bits(2000, 5);
  write_file(session.path("leased"), bits);
  // Another process holds a lease on the file; where none can be taken the test is skipped rather
  // than failed.
  const test_support::lease_holder holder(session.path("leased"));
  if (!holder.held()) GTEST_SKIP() << "no lease can be taken on a file here";
  open_viewer(session);
  session.harness.type("leased\r");
  ASSERT_TRUE(session.idle());
  expect_picture(session, bits);
}

TEST(Viewer, DrawsTheBitsOfAFileCutShorterWhileItIsRead) {
  pixeltext_session session;
  const std::string bits = random_bits(5000, 6);
  write_file(session.path("bits"), bits);
  // The file is opened at 5000 characters and cut to 700 before it is read, so only those 700 can
  // reach the bit text and the picture.
  session.harness.state().files.before_read = [&session] { fs::resize_file(session.path("bits"), 700); };
  open_viewer(session);
  session.harness.type("bits\r");
  ASSERT_TRUE(session.idle());
  EXPECT_EQ(session.program.bit_string, bits.substr(0, 700));
  expect_picture(session, bits.substr(0, 700));
}

TEST(Viewer, AsksAgainForAFolderOrAMissingFile) {
  pixeltext_session session;
  fs::create_directory(session.path("folder"));
  open_viewer(session);
  // "folder" is tried again at the end to show that a refusal leaves the prompt ready to refuse
  // the same name a second time.
  for (const char* name : {"folder", "missing", "folder/missing", "folder\\missing", "folder"}) {
    session.harness.type(std::string(name) + "\r");
    ASSERT_TRUE(session.idle());
    SCOPED_TRACE(name);
    expect_existing_file_prompt(session);
    EXPECT_TRUE(session.harness.boxes().shown.empty());
  }
  EXPECT_TRUE(fs::is_directory(session.path("folder")));
  // The folder stays empty, so none of the names was created inside it.
  EXPECT_TRUE(fs::is_empty(session.path("folder")));
}

struct refused_case {
  const char* name;
  std::string content;
};

class ViewerRefusedFile : public testing::TestWithParam<refused_case> {};

TEST_P(ViewerRefusedFile, AsksAgainAndLeavesTheFileAlone) {
  pixeltext_session session;
  write_file(session.path("bits"), GetParam().content);
  open_viewer(session);
  session.harness.type("bits\r");
  ASSERT_TRUE(session.idle());
  expect_existing_file_prompt(session);
  EXPECT_EQ(read_file(session.path("bits")), GetParam().content);
  EXPECT_EQ(session.harness.state().files.open_count(), 0);
  EXPECT_TRUE(session.harness.boxes().shown.empty());
}

// Any character other than "0" or "1" refuses the file; "LastOfMany" puts the bad one after
// 310,000 good ones, well past the 307,200 that have pixels, so the whole file is checked.
INSTANTIATE_TEST_SUITE_P(
    Contents, ViewerRefusedFile,
    testing::Values(refused_case{"LineFeed", "01100\n"}, refused_case{"CarriageReturnLineFeed", "01100\r\n"},
                    refused_case{"Blank", "0110 0110"}, refused_case{"LeadingBlank", " 01"},
                    refused_case{"TabAtTheEnd", std::string(640, '1') + "\t"}, refused_case{"Digit", "0120"},
                    refused_case{"Letter", "x"}, refused_case{"NulByte", std::string("01\0", 3)},
                    refused_case{"HighByte", "01\xb1"},
                    refused_case{"LastOfMany", std::string(310'000, '0') + "2"}),
    test_support::case_name{});

// Bit texts whose pixels the drawing must place exactly.
struct picture_case {
  const char* name;
  std::string bits;
};

class ViewerPicture : public testing::TestWithParam<picture_case> {};

TEST_P(ViewerPicture, DrawsEachOneAsAYellowPixel) {
  pixeltext_session session;
  write_file(session.path("bits"), GetParam().bits);
  open_viewer(session);
  session.harness.type("bits\r");
  ASSERT_TRUE(session.idle());
  EXPECT_EQ(session.program.bit_string, GetParam().bits);
  expect_picture(session, GetParam().bits);
  EXPECT_EQ(session.harness.state().files.open_count(), 0);
  // Enter restarts; the main menu follows.
  session.harness.type("\r");
  ASSERT_TRUE(session.idle());
  expect_main_menu(session);
  EXPECT_EQ(session.program.bit_string, "");
}

// 286,720 characters fill pixel rows 0 to 447; the next ones fall on the hint's cells.
std::string reaching_the_hint() {
  // 286,720 = 448 × 640 characters, so the 16 rows appended land on pixel rows 448 to 463, the
  // hint's glyph rows; odd rows are all ones and even rows random, so yellow must cover the white
  // hint pixels wherever a "1" falls.
  std::string bits(286'720, '0');
  for (int row = 0; row < 16; ++row) bits += row % 2 ? std::string(640, '1') : random_bits(640, unsigned(row));
  return bits;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ViewerPicture,
    testing::Values(picture_case{"Empty", ""}, picture_case{"ZerosOnly", std::string(5000, '0')},
                    picture_case{"TopRowExactly", std::string(640, '1')},
                    picture_case{"FirstPixelOfTheSecondRow", std::string(641, '1')},
                    picture_case{"SecondRowOnly", std::string(640, '0') + std::string(640, '1')},
                    picture_case{"WholePicture", random_bits(picture_pixels, 1)},
                    picture_case{"ReachingTheHint", reaching_the_hint()}),
    test_support::case_name{});

TEST(Viewer, EmptyFileShowsOnlyTheHint) {
  pixeltext_session session;
  write_file(session.path("empty"), "");
  open_viewer(session);
  session.harness.type("empty\r");
  ASSERT_TRUE(session.idle());
  // 28 blanks, the 22-character hint and 30 blanks make the 80 columns of row 29.
  EXPECT_EQ(session.harness.row_text(29), std::string(28, ' ') + std::string(restart_hint) + std::string(30, ' '));
  for (int row = 1; row <= rt::picture_screen_rows; ++row) {
    if (row == 29) continue;
    EXPECT_EQ(session.harness.row_text(row), std::string(80, ' ')) << "row " << row;
  }
}

// Only the first 307,200 characters have pixels; the rest must still be "0" or "1".
TEST(Viewer, DrawsOnlyTheFirst307200Characters) {
  pixeltext_session session;
  // 1000 ones follow a full picture's worth of random bits; they must be kept in the bit text but
  // never drawn.
  const std::string bits = random_bits(picture_pixels, 7) + std::string(1000, '1');
  write_file(session.path("long"), bits);
  open_viewer(session);
  session.harness.type("long\r");
  ASSERT_TRUE(session.idle());
  EXPECT_EQ(session.program.bit_string.size(), bits.size());
  // The 1-based position stops one past the last drawn character, at 307,201.
  EXPECT_EQ(session.program.bit_pos, picture_pixels + 1);
  expect_picture(session, std::string_view(bits).substr(0, picture_pixels));
}

TEST(Viewer, KeysBeforeEnterAreDroppedAndEnterRestarts) {
  pixeltext_session session;
  write_file(session.path("bits"), std::string(2000, '1'));
  open_viewer(session);
  // Typed before the drawing ends: x, Esc and F1 are taken one per poll and dropped.
  session.harness.type("bits\rx\x1b");
  session.harness.press(rt::special_key::f1);
  ASSERT_TRUE(session.idle());
  expect_picture(session, std::string(2000, '1'));
  session.harness.type("\r");
  ASSERT_TRUE(session.idle());
  expect_main_menu(session);
}

// The first Enter restarts; the second, still queued, ends the run at the new main menu.
TEST(Viewer, EnterTwiceRestartsAndThenEndsTheRun) {
  pixeltext_session session;
  write_file(session.path("bits"), "0101");
  open_viewer(session);
  session.harness.type("bits\r");
  ASSERT_TRUE(session.idle());
  ASSERT_EQ(session.screen().mode.load(), rt::picture_screen);
  // Both presses are taken at once, so the second Enter is still queued when the restart reaches
  // the new main menu.
  EXPECT_TRUE(session.harness.press_now('\r'));
  EXPECT_TRUE(session.harness.press_now('\r'));
  ASSERT_TRUE(session.idle());
  EXPECT_TRUE(session.harness.ended());
  EXPECT_TRUE(session.harness.state().signals.program_finished.load());
  session.expect_text_screen(main_menu_screen);
}

// Files that the user may not read and write. Root opens every file, so each case runs in
// a child process as user nobody.
struct permission_case {
  const char* name;
  mode_t mode;
  bool shown;  // else refused silently through the error handler
};

void permission_scenario(const permission_case& file) {
  pixeltext_session session;
  write_file(session.path("locked"), "0101");
  ASSERT_EQ(chmod(session.path("locked").c_str(), file.mode), 0);
  // If user nobody can still open the file for reading and writing, the case cannot show a
  // refusal, so the child exits with 77, which the parent turns into a skip; stdout is flushed
  // first because _exit does not flush it.
  if (const int probe = open(session.path("locked").c_str(), O_RDWR); probe >= 0) {
    close(probe);
    std::fflush(stdout);
    _exit(77);
  }
  // Size, mode and modification time are recorded before the attempt so the checks after it can
  // show the file was untouched.
  struct stat before;
  ASSERT_EQ(stat(session.path("locked").c_str(), &before), 0);
  open_viewer(session);
  session.harness.type("locked\r");
  ASSERT_TRUE(session.idle());
  EXPECT_EQ(session.harness.state().files.open_count(), 0);
  EXPECT_TRUE(session.harness.boxes().shown.empty());
  // The file is left as it was.
  struct stat after;
  ASSERT_EQ(stat(session.path("locked").c_str(), &after), 0);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  if (file.shown) {
    expect_picture(session, "0101");
    return;
  }
  // A refused file brings the prompt back through the error handler with the name and the "P" key
  // kept, the handler armed again and the error code cleared.
  expect_existing_file_prompt(session);
  EXPECT_EQ(session.program.file_name, "locked");
  EXPECT_EQ(session.program.menu_key, "P");
  EXPECT_EQ(rt::error_handler_state(), rt::handler_state::armed);
  EXPECT_EQ(session.harness.state().signals.error_code.load(), 0);
  // The handler works again, and the prompt still goes back.
  session.harness.type("locked\r");
  ASSERT_TRUE(session.idle());
  expect_existing_file_prompt(session);
  session.harness.type("\r");
  ASSERT_TRUE(session.idle());
  expect_main_menu(session);
}

class ViewerPermission : public testing::TestWithParam<permission_case> {};

TEST_P(ViewerPermission, ShowsAReadableFileAndRefusesOthersSilently) {
  // Flushing before the fork keeps buffered output from being written twice, once by each process.
  std::fflush(stdout);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t nobody = 65534;
    // Supplementary groups and the group ids are dropped before the user id, since once the user
    // id is nobody the process can no longer change its groups.
    if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 ||
        setresuid(nobody, nobody, nobody) != 0) {
      _exit(77);
    }
    permission_scenario(GetParam());
    std::fflush(stdout);
    // The child's exit status carries its result: 1 when any expectation in the scenario failed, 0
    // otherwise.
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // Status 77 means the child could not drop its privileges or the probe still opened the file, so
  // the case is skipped; any other non-zero status is a failure.
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot drop privileges, or user nobody still opens the file";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the run as user nobody failed (see its output above)";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ViewerPermission,
    testing::Values(permission_case{"NoAccess", 0000, false},  // every open is refused
                    permission_case{"WriteOnly", 0200, false}, // opened for writing only, the read fails
                    permission_case{"ReadOnly", 0444, true}),  // opened for reading only
    test_support::case_name{});

}  // namespace
}  // namespace pixeltext_test
