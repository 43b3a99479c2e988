// The real executables under real window managers, tiling ones (i3, bspwm) and stacking
// ones (icewm, awesome), as a user meets them there: the window floats at the screen's
// size and is drawn, follows the viewer's change of size, has the program's name, closes by
// the window manager's own close, shows the screen in fullscreen and goes back to its place
// after it, and shows the whole screen when maximised at a size smaller than the screen's.
// Each test starts its own X server and window manager and runs its own copy of the
// executable.

// GoogleTest first: the X headers define None and other macros that it would not survive.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "program_screens.hpp"
#include "screen_image.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/temporary_folder.hpp"
#include "x_session.hpp"

namespace window_tests {
namespace {

using test_support::PrintTo;

// In a window of 1280 x 1024, below and right of a frame of 640 pixels by `rows` cells:
// black.
std::vector<expected_cells> black_beyond_the_frame(int rows) {
  return {{rows + 1, 1, std::string(160, ' '), -1, 0},
          {64, 1, std::string(160, ' '), -1, 0},
          {1, 81, std::string(80, ' '), -1, 0},
          {rows, 81, std::string(80, ' '), -1, 0}};
}

// How long a step may take on a loaded machine under the sanitizers; a step that works
// takes well under a second.
constexpr auto patience = 30s;

// The close button as each window manager offers it besides its title bar: i3's command
// for it, and icewm's key.
bool close_by_i3_command(x_session& session, Window window) {
  return session.run_tool({"i3-msg", "[id=" + std::to_string(window) + "] kill"});
}
bool close_by_icewm_key(x_session& session, Window window) { return session.press_keys(window, {"alt+F4"}); }
bool close_by_awesome_key(x_session& session, Window window) {
  return session.press_keys(window, {"super+shift+c"});
}
bool close_by_bspwm_command(x_session& session, Window window) {
  return session.run_tool({"bspc", "node", std::to_string(window), "--close"});
}

struct window_manager {
  const char* name;
  std::vector<std::string> command;
  bool (*close)(x_session&, Window);
};
// Each on its own configuration, never the user's: i3 without one starts a wizard that
// writes one.
const window_manager i3{"i3", {"i3", "-c", I3_CONFIG}, close_by_i3_command};
const window_manager icewm{"icewm", {"env", "ICEWM_PRIVCFG=/nonexistent", "icewm"}, close_by_icewm_key};
// Where a session bus can be started on demand, awesome would start one that outlives the
// test.
const window_manager awesome{
    "awesome",
    {"env", "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent", "awesome", "-c", AWESOME_CONFIG},
    close_by_awesome_key};
const window_manager bspwm{"bspwm", {"bspwm", "-c", BSPWM_CONFIG}, close_by_bspwm_command};

class window_manager_test : public ::testing::Test {
 protected:
  void start(const window_manager& manager, const std::filesystem::path& executable) {
    ASSERT_NO_THROW(session_ = std::make_unique<x_session>(manager.command));
    ASSERT_NO_THROW(run_ = std::make_unique<copied_program_run>(*session_, executable));
    ASSERT_TRUE(session_->size_becomes(window(), 640, 400, patience));
  }

  Window window() const { return run_->window(); }
  std::string differences_from(const std::vector<expected_cells>& cells) {
    return differences_after_waiting(*session_, window(), run_->scratch_file(), cells, patience);
  }
  bool press(const std::vector<std::string>& keys) { return session_->press_keys(window(), keys); }
  bool type(const std::string& text) { return session_->type_text(window(), text); }

  // From pixeltext's main menu, a bit file (eight lit rows unless told) in the viewer.
  void open_the_viewer(const std::string& bits = std::string(640 * 8, '1')) {
    test_support::write_file(run_->folder() / "bits.txt", bits);
    ASSERT_TRUE(press({"p"}));
    ASSERT_EQ(differences_from(pixeltext_screen::existing_file_prompt_cells), "");
    ASSERT_TRUE(type("bits.txt"));
    ASSERT_TRUE(press({"Return"}));
  }

  std::unique_ptr<x_session> session_;
  std::unique_ptr<copied_program_run> run_;
};

class each_window_manager_test : public window_manager_test,
                                 public ::testing::WithParamInterface<window_manager> {};

TEST_P(each_window_manager_test, pixeltext_viewer_takes_640_by_480_and_back_and_the_close_ends_the_run) {
  ASSERT_NO_FATAL_FAILURE(start(GetParam(), PIXELTEXT_EXECUTABLE));
  EXPECT_EQ(session_->window_class(window()),
            std::make_pair(std::string("pixeltext"), std::string("Pixeltext")));
  ASSERT_EQ(differences_from(pixeltext_screen::main_menu_cells), "");

  ASSERT_NO_FATAL_FAILURE(open_the_viewer());
  EXPECT_TRUE(session_->size_becomes(window(), 640, 480, patience));
  EXPECT_EQ(differences_from(pixeltext_screen::viewer_hint_cells), "");
  ASSERT_TRUE(press({"Return"}));
  EXPECT_TRUE(session_->size_becomes(window(), 640, 400, patience));
  EXPECT_EQ(differences_from(pixeltext_screen::main_menu_cells), "");

  ASSERT_TRUE(GetParam().close(*session_, window()));
  EXPECT_EQ(run_->process().wait_exit(patience), 0);
}

INSTANTIATE_TEST_SUITE_P(managers, each_window_manager_test,
                         ::testing::Values(i3, icewm, awesome, bspwm), test_support::case_name{});

// i3 tiles a window that it takes on without fixed-size hints, and a tiled window keeps
// the tile's size.
TEST_F(window_manager_test, under_i3_bitfile_floats_at_its_size_and_draws_its_main_menu) {
  ASSERT_NO_FATAL_FAILURE(start(i3, BITFILE_EXECUTABLE));
  EXPECT_EQ(session_->window_class(window()), std::make_pair(std::string("bitfile"), std::string("Bitfile")));
  EXPECT_EQ(differences_from(bitfile_screen::main_menu_cells), "");
}

// What the user opens while the window is fullscreen, on the text screen or the picture
// screen.
struct fullscreen_case {
  const char* name;
  bool opens_the_viewer;  // else the editor
  std::vector<expected_cells> screen;
  int rows;  // of the screen, 16 pixels each
};

class icewm_fullscreen_test : public window_manager_test,
                              public ::testing::WithParamInterface<fullscreen_case> {};

// Fullscreen gives the window another size than the screen's; asked for a size then, icewm
// would take the window's place to be the top left, and leave it there after fullscreen.
TEST_P(icewm_fullscreen_test, shows_the_screen_and_leaving_it_puts_the_window_back_at_the_screen_size) {
  const fullscreen_case& opened = GetParam();
  ASSERT_NO_FATAL_FAILURE(start(icewm, PIXELTEXT_EXECUTABLE));
  ASSERT_EQ(differences_from(pixeltext_screen::main_menu_cells), "");
  // Where a user put it, well away from the top left, where a window that lost its place
  // lands.
  ASSERT_TRUE(session_->run_tool({"xdotool", "windowmove", std::to_string(window()), "200", "150"}));
  std::optional<window_geometry> placed;
  ASSERT_TRUE(eventually([&] {
    placed = session_->geometry(window());
    return placed && placed->x >= 100 && placed->y >= 100;
  }));

  ASSERT_TRUE(press({"alt+F11"}));
  ASSERT_TRUE(session_->size_becomes(window(), 1280, 1024, patience));
  if (opened.opens_the_viewer) {
    ASSERT_NO_FATAL_FAILURE(open_the_viewer());
  } else {
    ASSERT_TRUE(press({"t"}));
  }
  EXPECT_EQ(differences_from(opened.screen), "");
  EXPECT_EQ(differences_from(black_beyond_the_frame(opened.rows)), "");

  ASSERT_TRUE(press({"alt+F11"}));
  EXPECT_TRUE(eventually([&] {
    const std::optional<window_geometry> now = session_->geometry(window());
    return now && now->width == 640 && now->height == opened.rows * 16 &&
           std::abs(now->x - placed->x) <= 30 && std::abs(now->y - placed->y) <= 30;
  }, patience)) << "placed at " << placed->x << ", " << placed->y;
  EXPECT_EQ(differences_from(opened.screen), "");
}

INSTANTIATE_TEST_SUITE_P(
    screens, icewm_fullscreen_test,
    ::testing::Values(fullscreen_case{"editor", false, pixeltext_screen::editor_cells, 25},
                      // The screen's size changes while the window is fullscreen.
                      fullscreen_case{"viewer", true, pixeltext_screen::viewer_hint_cells, 30}),
    test_support::case_name{});

// The picture screen's 640 x 480 pixels, lit in a band of eight around its edges, so that
// the band marks the picture's extent at any size it is drawn at.
std::string framed_bits() {
  std::string bits;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) bits += (y < 8 || y >= 472 || x < 8 || x >= 632) ? '1' : '0';
  }
  return bits;
}

struct area {
  int left, top, right, bottom;  // pixels, inclusive
  bool operator==(const area&) const = default;
};

// Where the picture shows pixels of a colour; nothing where it shows none.
std::optional<area> extent_of(const screen_image& image, std::uint32_t rgb) {
  std::optional<area> found;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.at(x, y) != rgb) continue;
      if (!found) found = area{x, y, x, y};
      found = area{std::min(found->left, x), std::min(found->top, y), std::max(found->right, x),
                   std::max(found->bottom, y)};
    }
  }
  return found;
}

std::string describe(const std::optional<area>& extent) {
  if (!extent) return "nowhere";
  return std::to_string(extent->left) + ", " + std::to_string(extent->top) + " to " +
         std::to_string(extent->right) + ", " + std::to_string(extent->bottom);
}

// The viewer's screen with framed_bits in a window of 640 x 400: the picture made smaller to
// 533 x 400 at the top left, the rest black, and the white hint of row 29, columns 29-50,
// where those cells lie at that size.
std::string differences_from_the_fitted_viewer(const screen_image& image) {
  constexpr std::uint32_t black = 0x000000, yellow = 0xFFFF55, white = 0xFFFFFF;
  if (image.width != 640 || image.height != 400) {
    return "a window of " + std::to_string(image.width) + " x " + std::to_string(image.height);
  }
  std::string found;
  if (const auto lit = extent_of(image, yellow); lit != area{0, 0, 532, 399}) {
    found += "yellow " + describe(lit) + "\n";
  }
  const auto hint = extent_of(image, white);
  if (!hint || hint->left < 186 || hint->top < 373 || hint->right > 333 || hint->bottom > 386) {
    found += "white " + describe(hint) + "\n";
  }
  for (const std::uint32_t pixel : image.rgb) {
    if (pixel != black && pixel != yellow && pixel != white) {
      return found + "a colour outside the picture's\n";
    }
  }
  return found;
}

// How a user has each window manager maximise the window: awesome's key, or the request
// that a taskbar or a tool sends, which bspwm takes on as a state alone.
struct maximise_case {
  const char* name;
  const window_manager* manager;
  bool (*maximise)(x_session&, Window);
};

bool maximise_by_awesome_key(x_session& session, Window window) {
  return session.press_keys(window, {"super+m"});
}
bool maximise_by_request(x_session& session, Window window) {
  session.send_maximise_request(window);
  return true;
}

class maximised_test : public window_manager_test, public ::testing::WithParamInterface<maximise_case> {};

// awesome and bspwm hold a maximised window at the size it had, the text screen's, and
// the viewer's larger screen must then fit in it.
TEST_P(maximised_test, the_viewer_shows_the_whole_picture_made_smaller_and_enter_brings_the_menu_back) {
  const maximise_case& maximised = GetParam();
  ASSERT_NO_FATAL_FAILURE(start(*maximised.manager, PIXELTEXT_EXECUTABLE));
  ASSERT_EQ(differences_from(pixeltext_screen::main_menu_cells), "");
  ASSERT_TRUE(maximised.maximise(*session_, window()));
  ASSERT_TRUE(eventually([&] { return session_->has_state(window(), "_NET_WM_STATE_MAXIMIZED_VERT"); },
                         patience));

  ASSERT_NO_FATAL_FAILURE(open_the_viewer(framed_bits()));
  std::string last = "no screenshot";
  EXPECT_TRUE(eventually([&] {
    const auto image = screenshot(*session_, window(), run_->scratch_file());
    last = image ? differences_from_the_fitted_viewer(*image) : "no screenshot";
    return last.empty();
  }, patience)) << last;

  ASSERT_TRUE(press({"Return"}));
  EXPECT_EQ(differences_from(pixeltext_screen::main_menu_cells), "");
  EXPECT_TRUE(session_->size_becomes(window(), 640, 400, patience));
}

INSTANTIATE_TEST_SUITE_P(
    managers, maximised_test,
    ::testing::Values(maximise_case{"awesome_by_its_key", &awesome, maximise_by_awesome_key},
                      maximise_case{"awesome_by_request", &awesome, maximise_by_request},
                      maximise_case{"bspwm_by_request", &bspwm, maximise_by_request}),
    test_support::case_name{});

// The session's server is started before its window manager; when the window manager
// cannot start, the server must not outlive the session that never was.
TEST(window_manager_start_test, a_window_manager_that_cannot_start_leaves_no_server_running) {
  EXPECT_THROW(x_session session({"no-such-window-manager"}), std::runtime_error);
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child of the test is left";
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace window_tests
