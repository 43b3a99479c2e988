// pixeltext as its user sees it, in a window under Xvfb: the main menu, a typed text saved
// as a bit file and drawn again by the viewer, and the close button in the editor. Each
// test starts its own X server and runs its own copy of the executable.

// GoogleTest first: the X headers define None and other macros that it would not survive.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <sstream>

#include "program_screens.hpp"
#include "runtime/core/state/glyphs.hpp"
#include "screen_image.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/lease_holder.hpp"
#include "tests/support/temporary_folder.hpp"
#include "x_session.hpp"

namespace window_tests {
namespace {

using test_support::PrintTo;
using namespace pixeltext_screen;

constexpr std::uint32_t lit_pixel_rgb = 0xFFFF55;  // palette 14
constexpr int picture_width = 640;

// The glyph pixels that a text lights, wherever it stands.
std::size_t lit_pixels_of(const std::string& text) {
  std::size_t count = 0;
  for (const unsigned char code : text) {
    for (int y = 0; y < rt::glyph_height; ++y) {
      count += std::size_t(std::popcount(rt::glyph_rows[code * rt::glyph_height + y]));
    }
  }
  return count;
}

bool in_hint_cells(int x, int y) {
  return y / rt::glyph_height == hint_row - 1 && x / rt::glyph_width >= hint_column - 1 &&
         x / rt::glyph_width < hint_column - 1 + int(std::string_view("Hit <Enter> to Restart").size());
}

// Where the viewer's picture differs from a bit file: character k of the file is the pixel
// ((k - 1) mod 640, (k - 1) div 640), yellow for a "1"; every other pixel but those of the
// hint's cells is black. Empty when it shows the file.
std::string picture_differences(const screen_image& image, const std::string& bits) {
  std::ostringstream out;
  int differing = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (in_hint_cells(x, y)) continue;
      const std::size_t k = std::size_t(y) * picture_width + std::size_t(x);
      const std::uint32_t expected = k < bits.size() && bits[k] == '1' ? lit_pixel_rgb : 0;
      if (image.at(x, y) != expected && differing++ < 10) {
        out << "pixel (" << x << ", " << y << "): expected " << std::hex << expected << ", shows "
            << image.at(x, y) << std::dec << "\n";
      }
    }
  }
  if (differing > 10) out << "and " << differing - 10 << " more\n";
  return out.str();
}

// How long a step may take on a loaded machine under the sanitizers; a step that works
// takes well under a second.
constexpr auto patience = 30s;

class pixeltext_window_test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_THROW(run_ = std::make_unique<copied_program_run>(session_, PIXELTEXT_EXECUTABLE));
    ASSERT_TRUE(session_.size_becomes(run_->window(), 640, 400, patience));
  }

  std::string differences_from(const std::vector<expected_cells>& cells) {
    return differences_after_waiting(session_, run_->window(), run_->scratch_file(), cells, patience);
  }
  // The viewer's picture builds up while it is drawn: this waits until it shows `bits`.
  std::string differences_from_picture(const std::string& bits) {
    std::string last = "no screenshot";
    eventually([&] {
      const auto image = screenshot(session_, run_->window(), run_->scratch_file());
      last = image ? picture_differences(*image, bits) : "no screenshot";
      return last.empty();
    }, patience);
    return last;
  }
  bool press(const std::vector<std::string>& keys) { return session_.press_keys(run_->window(), keys); }
  bool type(const std::string& text) { return session_.type_text(run_->window(), text); }

  x_session session_;
  std::unique_ptr<copied_program_run> run_;
};

TEST_F(pixeltext_window_test, main_menu_shows_its_texts_in_their_colours_at_their_cells) {
  EXPECT_EQ(differences_from(main_menu_cells), "");
}

TEST_F(pixeltext_window_test, typed_text_is_saved_as_a_bit_file_that_the_viewer_draws_in_yellow) {
  const std::string text = "Hi 5";
  const std::string name = "hi.bits";
  ASSERT_EQ(differences_from(main_menu_cells), "");
  ASSERT_TRUE(press({"t"}));
  ASSERT_EQ(differences_from(editor_cells), "");
  ASSERT_TRUE(type(text));
  ASSERT_EQ(differences_from({{1, 1, text, 7, 0}}), "");
  ASSERT_TRUE(press({"Escape"}));
  ASSERT_EQ(differences_from(save_question_cells), "");
  ASSERT_TRUE(press({"y"}));
  ASSERT_EQ(differences_from(new_file_prompt_cells), "");
  ASSERT_TRUE(type(name));
  ASSERT_TRUE(press({"Return"}));
  ASSERT_EQ(differences_from(main_menu_cells), "") << "no main menu after the save";

  const std::string bits = run_->file(name);
  ASSERT_FALSE(bits.empty());
  EXPECT_EQ(bits.find_first_not_of("01"), std::string::npos);
  EXPECT_EQ(bits.size() % 8, 0u);
  EXPECT_EQ(std::size_t(std::count(bits.begin(), bits.end(), '1')), lit_pixels_of(text));

  ASSERT_TRUE(press({"p"}));
  ASSERT_EQ(differences_from(existing_file_prompt_cells), "");
  ASSERT_TRUE(type(name));
  ASSERT_TRUE(press({"Return"}));
  ASSERT_TRUE(session_.size_becomes(run_->window(), 640, 480, patience));
  EXPECT_EQ(differences_from(viewer_hint_cells), "");
  EXPECT_EQ(differences_from_picture(bits), "");
  EXPECT_EQ(run_->file(name), bits) << "the viewer changed the file";
}

TEST_F(pixeltext_window_test, the_viewer_shows_a_file_under_another_process_s_lease_once_the_holder_lets_it_go) {
  const std::string bits = std::string(640, '1') + std::string(640 * 99, '0') + std::string(640, '1');
  test_support::write_file(run_->folder() / "leased.bits", bits);
  const test_support::lease_holder holder(run_->folder() / "leased.bits");
  if (!holder.held()) GTEST_SKIP() << "no lease can be taken on a file here";
  ASSERT_EQ(differences_from(main_menu_cells), "");
  ASSERT_TRUE(press({"p"}));
  ASSERT_EQ(differences_from(existing_file_prompt_cells), "");
  ASSERT_TRUE(type("leased.bits"));
  ASSERT_TRUE(press({"Return"}));
  ASSERT_TRUE(session_.size_becomes(run_->window(), 640, 480, patience));
  EXPECT_EQ(differences_from_picture(bits), "");
}

TEST_F(pixeltext_window_test, close_button_in_the_editor_ends_the_run_with_exit_code_zero) {
  ASSERT_TRUE(press({"t"}));
  ASSERT_EQ(differences_from(editor_cells), "");
  ASSERT_TRUE(type("ab"));
  ASSERT_EQ(differences_from({{1, 1, "ab", 7, 0}}), "");
  session_.send_close_request(run_->window());
  EXPECT_EQ(run_->process().wait_exit(patience), 0);
}

// The X server goes away while the viewer works on a bit file.
struct viewer_display_loss_case {
  const char* name;
  std::size_t file_length;  // of "1"s
  bool after_the_picture_shows;  // else at once after the name is entered
};

class pixeltext_display_loss_test : public pixeltext_window_test,
                                    public ::testing::WithParamInterface<viewer_display_loss_case> {};

TEST_P(pixeltext_display_loss_test, ends_the_run_with_exit_code_one_and_names_the_display) {
  const viewer_display_loss_case& loss = GetParam();
  test_support::write_file(run_->folder() / "bits.txt", std::string(loss.file_length, '1'));
  ASSERT_EQ(differences_from(main_menu_cells), "");
  ASSERT_TRUE(press({"p"}));
  ASSERT_EQ(differences_from(existing_file_prompt_cells), "");
  ASSERT_TRUE(type("bits.txt"));
  ASSERT_TRUE(press({"Return"}));
  if (loss.after_the_picture_shows) {
    ASSERT_TRUE(session_.size_becomes(run_->window(), 640, 480, patience));
  }

  const std::string display = session_.display_name();
  session_.kill_server();
  EXPECT_EQ(run_->process().wait_exit(patience), 1);
  EXPECT_EQ(run_->error_output(), "pixeltext: lost the X display " + display + "; the run ends\n");
}

INSTANTIATE_TEST_SUITE_P(
    moments, pixeltext_display_loss_test,
    ::testing::Values(
        // The test of every byte of a long file runs on the program thread.
        viewer_display_loss_case{"while_the_file_is_tested", std::size_t(64) << 20, false},
        // The drawing of a whole picture takes some milliseconds: the loss comes as it
        // ends or soon after, while the viewer waits for Enter.
        viewer_display_loss_case{"as_the_picture_is_drawn", 640 * 480, true}),
    test_support::case_name{});

}  // namespace
}  // namespace window_tests
