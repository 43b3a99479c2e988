// The real run in a window under Xvfb: the window's sizes and title, the screen as the
// window shows it, keys typed on the X keyboard, Pause, the ways a run ends and the boxes.
// Each test starts its own X server and its own run of window_test_program.

// GoogleTest first: the X headers define None and other macros that it would not survive.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <sstream>
#include <thread>

#include "screen_image.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/temporary_folder.hpp"
#include "x_session.hpp"

#include <X11/Xutil.h>

namespace window_tests {
namespace {

using test_support::PrintTo;

// What window_test_program prints on its text screen (the blinking cell and the cursor's
// cell apart) and on its picture screen.
const std::vector<expected_cells> text_screen_cells = {
    {1, 1, "Window test", 15, 1},
    {3, 10, "Yellow on red", 14, 4},
    {5, 70, "Green", 10, 0},
    {25, 75, "Bottom", 11, 5},
    {2, 1, std::string(80, ' '), -1, 0},
    {24, 1, std::string(80, ' '), -1, 0},
};
const std::vector<expected_cells> picture_screen_cells = {
    {3, 5, "Picture", 14, 0},
    {30, 74, "Line 30", 9, 0},
    {1, 1, std::string(80, ' '), -1, 0},
};
constexpr int blinking_row = 10, blinking_column = 40;
constexpr int cursor_row = 12, cursor_column = 5;

using test_support::read_file;

class window_test : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = session_.start({WINDOW_TEST_PROGRAM, folder_.path().string()});
    window_ = session_.find_window("Untitled", 30s);  // a sanitizer build starts slowly
    ASSERT_NE(window_, 0u) << "no window titled Untitled";
    ASSERT_TRUE(session_.move_to_top_left(window_));
    ASSERT_TRUE(eventually([&] { return ticks() > 0; })) << "the program does not run";
  }

  void TearDown() override { program_.reset(); }

  bool window_size_becomes(int width, int height) { return session_.size_becomes(window_, width, height); }

  // The sizes the window asks a window manager to keep it within.
  std::pair<std::pair<int, int>, std::pair<int, int>> size_hints() {
    XSizeHints hints{};
    long supplied = 0;
    XGetWMNormalHints(session_.connection(), window_, &hints, &supplied);
    return {{hints.min_width, hints.min_height}, {hints.max_width, hints.max_height}};
  }

  std::optional<screen_image> shot() { return screenshot(session_, window_, folder_ / "shot.xwd"); }

  std::string differences_from(const std::vector<expected_cells>& cells) {
    return differences_after_waiting(session_, window_, folder_ / "shot.xwd", cells);
  }

  bool press(const std::vector<std::string>& keys) { return session_.press_keys(window_, keys); }

  std::size_t ticks() { return read_file(folder_ / "ticks.log").size(); }

  // Each key text the program read, as hexadecimal bytes.
  std::vector<std::string> keys_read() {
    std::vector<std::string> lines;
    std::istringstream in(read_file(folder_ / "keys.log"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Waits until the run has taken Pause (the program notes it in pause.log).
  bool pause_in_force() {
    return eventually([&] {
      return read_file(folder_ / "pause.log").ends_with("paused\n");
    });
  }

  // Over 400 ms the ticks go no further than `most`. A program that goes on shows it; one
  // that is held cannot tick, however loaded the machine.
  bool ticks_stay_within(std::size_t most) {
    std::this_thread::sleep_for(400ms);
    return ticks() <= most;
  }

  // Pause taken, and then the program thread held: the statement under way when Pause
  // came may still tick once.
  bool held_by_pause() {
    if (!pause_in_force()) return false;
    return ticks_stay_within(ticks() + 1);
  }

  bool ticks_go_on() {
    const std::size_t before = ticks();
    return eventually([&] { return ticks() > before + 2; });
  }

  void expect_clean_end() {
    EXPECT_EQ(program_->wait_exit(), 0);
    EXPECT_EQ(read_file(folder_ / "exit.log"), "open files 0, descriptors closed\n");
  }

  x_session session_;
  test_support::temporary_folder folder_;
  std::unique_ptr<child_process> program_;
  Window window_ = 0;
};

TEST_F(window_test, opens_at_1024_by_552_titled_untitled_then_takes_the_text_screen_size) {
  EXPECT_EQ(session_.created_size(window_), std::make_pair(1024, 552));
  EXPECT_EQ(session_.title(window_), "Untitled");
  EXPECT_TRUE(window_size_becomes(640, 400));
  // No sizing border: the least and the greatest size are the screen's.
  EXPECT_EQ(size_hints(), std::make_pair(std::make_pair(640, 400), std::make_pair(640, 400)));
}

TEST_F(window_test, is_named_after_the_program_for_window_managers_and_takes_the_focus) {
  // Set after the window is made, the input hint last.
  eventually([&] { return session_.takes_input(window_).has_value(); });
  EXPECT_EQ(session_.window_class(window_), std::make_pair(std::string("window_test_program"),
                                                           std::string("Window_test_program")));
  EXPECT_EQ(session_.takes_input(window_), true);
}

// Without a window manager only the program should size its window: a size from outside
// is asked back once.
TEST_F(window_test, resized_from_outside_takes_the_screen_size_again_and_draws_it) {
  ASSERT_TRUE(window_size_becomes(640, 400));
  ASSERT_EQ(differences_from(text_screen_cells), "");
  ASSERT_TRUE(session_.run_tool({"xdotool", "windowsize", std::to_string(window_), "800", "600"}));
  EXPECT_TRUE(window_size_becomes(640, 400));
  EXPECT_EQ(differences_from(text_screen_cells), "");
}

TEST_F(window_test, text_screen_shows_the_printed_glyphs_in_their_colours_at_their_cells) {
  ASSERT_TRUE(window_size_becomes(640, 400));
  EXPECT_EQ(differences_from(text_screen_cells), "");
}

TEST_F(window_test, picture_screen_resizes_the_window_to_640_by_480_and_back) {
  ASSERT_TRUE(window_size_becomes(640, 400));
  ASSERT_TRUE(press({"p"}));
  EXPECT_TRUE(window_size_becomes(640, 480));
  EXPECT_EQ(size_hints(), std::make_pair(std::make_pair(640, 480), std::make_pair(640, 480)));
  EXPECT_EQ(differences_from(picture_screen_cells), "");

  ASSERT_TRUE(press({"t"}));
  EXPECT_TRUE(window_size_becomes(640, 400));
  EXPECT_EQ(differences_from(text_screen_cells), "");
}

TEST_F(window_test, keys_typed_reach_the_program_as_their_key_texts) {
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"a", "61"},         {"B", "42"},        {"Return", "0d"},    {"Escape", "1b"},
      {"BackSpace", "08"}, {"Tab", "09"},      {"ctrl+a", "01"},    {"ctrl+m", "0d"},
      {"F1", "00 3b"},     {"shift+F1", "00 54"}, {"Up", "00 48"},  {"Down", "00 50"},
      {"Left", "00 4b"},   {"Right", "00 4d"}, {"Home", "00 47"},   {"Delete", "00 53"},
      {"Insert", "00 52"}, {"shift+Tab", "00 0f"},
  };
  std::vector<std::string> names, expected;
  for (const auto& [name, text] : keys) {
    names.push_back(name);
    expected.push_back(text);
  }
  // In two halves, so that a slow program does not find its 15-key buffer full.
  const auto half = std::ptrdiff_t(names.size() / 2);
  ASSERT_TRUE(press({names.begin(), names.begin() + half}));
  eventually([&] { return keys_read().size() >= std::size_t(half); });
  ASSERT_TRUE(press({names.begin() + half, names.end()}));
  eventually([&] { return keys_read().size() >= expected.size(); });
  EXPECT_EQ(keys_read(), expected);
}

// All at once, as a fast typist's keys come: dead keys with the letters they combine with
// or not, the euro sign, special keys and Ctrl+letter, each in its place. The layout
// changes while the program runs, as a user may change it.
TEST_F(window_test, keys_typed_fast_under_a_spanish_layout_keep_their_order) {
  ASSERT_TRUE(session_.run_tool({"setxkbmap", "es"}));
  const std::vector<std::pair<std::string, std::vector<std::string>>> keys = {
      {"dead_acute", {}}, {"a", {"e1"}},  {"Left", {"00 4b"}}, {"EuroSign", {"80"}},
      {"ctrl+a", {"01"}}, {"dead_acute", {}}, {"x", {"b4", "78"}}, {"F1", {"00 3b"}},
      {"shift+dead_circumflex", {}}, {"o", {"f4"}}, {"ntilde", {"f1"}}, {"Home", {"00 47"}},
  };
  std::vector<std::string> names, expected;
  for (const auto& [name, texts] : keys) {
    names.push_back(name);
    expected.insert(expected.end(), texts.begin(), texts.end());
  }
  ASSERT_TRUE(session_.press_keys(window_, names, 0ms));
  eventually([&] { return keys_read().size() >= expected.size(); });
  EXPECT_EQ(keys_read(), expected);
}

TEST_F(window_test, pause_holds_the_program_until_another_key_which_goes_no_further) {
  ASSERT_TRUE(press({"Pause"}));
  ASSERT_TRUE(pause_in_force());
  const std::size_t held_at = ticks() + 1;  // the statement under way may still tick
  EXPECT_TRUE(ticks_stay_within(held_at));
  EXPECT_TRUE(ticks_stay_within(held_at));

  ASSERT_TRUE(press({"x"}));
  EXPECT_TRUE(ticks_go_on());
  ASSERT_TRUE(press({"y"}));
  eventually([&] { return !keys_read().empty(); });
  EXPECT_EQ(keys_read(), std::vector<std::string>{"79"});
}

TEST_F(window_test, blinking_cell_and_cursor_alternate_between_frames) {
  ASSERT_TRUE(window_size_becomes(640, 400));
  bool cell_on = false, cell_off = false, cursor_on = false, cursor_off = false;
  const auto cursor_pixel_colour = [](const screen_image& image, int y) {
    return palette_index(image.at((cursor_column - 1) * 8 + 3, (cursor_row - 1) * 16 + y));
  };
  eventually([&] {
    const auto image = shot();
    if (!image) return false;
    const decoded_cell cell = decode_cell(*image, blinking_row, blinking_column);
    cell_on |= cell.character == 'B' && cell.foreground == 14 && cell.background == 1;
    cell_off |= cell.character == ' ' && cell.background == 1;
    const int underline = cursor_pixel_colour(*image, 14);
    cursor_on |= underline == 12 && cursor_pixel_colour(*image, 15) == 12;
    cursor_off |= underline == 0 && cursor_pixel_colour(*image, 15) == 0;
    return cell_on && cell_off && cursor_on && cursor_off;
  }, 30s);
  EXPECT_TRUE(cell_on);
  EXPECT_TRUE(cell_off);
  EXPECT_TRUE(cursor_on);
  EXPECT_TRUE(cursor_off);
}

TEST_F(window_test, division_by_zero_shows_the_critical_box_then_ends_with_exit_code_zero) {
  ASSERT_TRUE(press({"z"}));
  const Window box = session_.find_window("Critical Error");
  ASSERT_NE(box, 0u);
  EXPECT_TRUE(program_->running());
  ASSERT_TRUE(session_.press_keys(box, {"Return"}));
  expect_clean_end();
}

TEST_F(window_test, unhandled_error_box_holds_the_program_while_the_window_keeps_drawing) {
  ASSERT_TRUE(window_size_becomes(640, 400));
  ASSERT_TRUE(press({"e"}));
  const Window box = session_.find_window("Unhandled Error #53");
  ASSERT_NE(box, 0u);
  // The program thread shows the box and waits in it.
  EXPECT_TRUE(ticks_stay_within(ticks()));
  // Frames still come: the blinking cell changes while the box waits.
  bool cell_on = false, cell_off = false;
  eventually([&] {
    const auto image = shot();
    if (!image) return false;
    const int character = decode_cell(*image, blinking_row, blinking_column).character;
    cell_on |= character == 'B';
    cell_off |= character == ' ';
    return cell_on && cell_off;
  }, 30s);
  EXPECT_TRUE(cell_on && cell_off);

  ASSERT_TRUE(session_.press_keys(box, {"Return"}));  // Yes: the program goes on
  EXPECT_TRUE(ticks_go_on());
  ASSERT_TRUE(press({"k"}));
  EXPECT_TRUE(eventually([&] { return keys_read() == std::vector<std::string>{"65", "6b"}; }));
}

// The ways a run ends, while running and while paused.
enum class ending { close_button, ctrl_break, program_quits, terminate_signal, interrupt_signal, hangup_signal };
struct end_case {
  const char* name;
  ending how;
  bool paused;
};

class run_end_test : public window_test, public ::testing::WithParamInterface<end_case> {};

TEST_P(run_end_test, ends_the_process_with_exit_code_zero_and_its_files_closed) {
  // A signal can come before the window is made, and the opens of a starting OpenGL would
  // then take the numbers of the files just closed, which the check of them would count
  // as still open.
  ASSERT_EQ(differences_from(text_screen_cells), "");
  if (GetParam().paused) {
    ASSERT_TRUE(press({"Pause"}));
    ASSERT_TRUE(held_by_pause());
  }
  switch (GetParam().how) {
    case ending::close_button: session_.send_close_request(window_); break;
    case ending::ctrl_break: ASSERT_TRUE(press({"ctrl+Break"})); break;
    case ending::program_quits: ASSERT_TRUE(press({"q"})); break;
    case ending::terminate_signal: kill(program_->id(), SIGTERM); break;
    case ending::interrupt_signal: kill(program_->id(), SIGINT); break;
    case ending::hangup_signal: kill(program_->id(), SIGHUP); break;
  }
  expect_clean_end();
}

INSTANTIATE_TEST_SUITE_P(
    ways, run_end_test,
    ::testing::Values(end_case{"close_button", ending::close_button, false},
                      end_case{"ctrl_break", ending::ctrl_break, false},
                      end_case{"program_quits", ending::program_quits, false},
                      end_case{"close_button_while_paused", ending::close_button, true},
                      end_case{"ctrl_break_while_paused", ending::ctrl_break, true},
                      end_case{"terminate_signal", ending::terminate_signal, false},
                      end_case{"interrupt_signal", ending::interrupt_signal, false},
                      end_case{"hangup_signal", ending::hangup_signal, false},
                      end_case{"terminate_signal_while_paused", ending::terminate_signal, true}),
    test_support::case_name{});

}  // namespace
}  // namespace window_tests
