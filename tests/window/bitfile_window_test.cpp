// bitfile as its user sees it, in a window under Xvfb: the main menu, a file converted to
// a Base-2 file and back by typing, the close button at the file prompts, the files of a
// Linux user (names typed under German, Spanish and French keyboard layouts, a running
// program, a pipe, a file-size limit, a file under a lease, a file of /sys, names that name
// nothing) and a start with no X server. Each test with a window starts its own X server
// and runs its own copy of the executable.

// GoogleTest first: the X headers define None and other macros that it would not survive.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cstdlib>

#include "program_screens.hpp"
#include "screen_image.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/lease_holder.hpp"
#include "tests/support/temporary_folder.hpp"
#include "x_session.hpp"

namespace window_tests {
namespace {

using test_support::PrintTo;
using namespace bitfile_screen;

// Each byte as its eight bits, the most significant first.
std::string base2_of(const std::string& bytes) {
  std::string bits;
  for (const unsigned char byte : bytes) bits += std::bitset<8>(byte).to_string();
  return bits;
}

// How long a step may take on a loaded machine under the sanitizers; a step that works
// takes well under a second.
constexpr auto patience = 30s;

class bitfile_window_test : public ::testing::Test {
 protected:
  void SetUp() override { start_run(); }

  // Starts the run, through `launcher` when one is given and with `environment` added to the
  // test's, and waits until it shows the text screen.
  void start_run(std::vector<std::string> launcher = {}, std::vector<std::string> environment = {}) {
    ASSERT_NO_THROW(run_ = std::make_unique<copied_program_run>(session_, BITFILE_EXECUTABLE, std::move(launcher),
                                                                std::move(environment)));
    ASSERT_TRUE(session_.size_becomes(run_->window(), 640, 400, patience));
  }
  std::string differences_from(const std::vector<expected_cells>& cells) {
    return differences_after_waiting(session_, run_->window(), run_->scratch_file(), cells, patience);
  }
  bool press(const std::vector<std::string>& keys) { return session_.press_keys(run_->window(), keys); }
  bool type(const std::string& text) { return session_.type_text(run_->window(), text); }

  void write_file(const std::string& name, const std::string& bytes) {
    test_support::write_file(run_->folder() / name, bytes);
  }
  // What the user types from the main menu up to the new-file prompt: the mode and the
  // existing name, each prompt awaited.
  void choose_existing_file(const std::string& mode_key, const std::string& existing_name) {
    ASSERT_TRUE(press({mode_key}));
    ASSERT_EQ(differences_from(existing_file_prompt_cells), "");
    ASSERT_TRUE(type(existing_name));
    ASSERT_TRUE(press({"Return"}));
    ASSERT_EQ(differences_from(new_file_prompt_cells), "");
  }
  // What the user types for one conversion, from the main menu: the mode, the existing
  // name and the new name, each prompt awaited. The run is back at the main menu after it.
  void convert(const std::string& mode_key, const std::string& existing_name, const std::string& new_name) {
    ASSERT_NO_FATAL_FAILURE(choose_existing_file(mode_key, existing_name));
    ASSERT_TRUE(type(new_name));
    ASSERT_TRUE(press({"Return"}));
    ASSERT_EQ(differences_from(main_menu_cells), "") << "no main menu after the conversion";
  }
  std::vector<std::string> files_in_folder() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(run_->folder())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  x_session session_;
  std::unique_ptr<copied_program_run> run_;
};

TEST_F(bitfile_window_test, main_menu_shows_its_texts_in_their_colours_at_their_cells) {
  EXPECT_EQ(differences_from(main_menu_cells), "");
}

TEST_F(bitfile_window_test, file_converted_to_base2_and_back_gives_its_bytes_again) {
  const std::string original{"Hi,\tbits!\r\n\0\x7f\x80\xff", 14};
  write_file("original.dat", original);
  ASSERT_EQ(differences_from(main_menu_cells), "");

  ASSERT_NO_FATAL_FAILURE(convert("a", "original.dat", "base2.txt"));
  const std::string base2 = run_->file("base2.txt");
  EXPECT_EQ(base2.size(), 8 * original.size());
  EXPECT_EQ(base2, base2_of(original));

  ASSERT_NO_FATAL_FAILURE(convert("b", "base2.txt", "restored.dat"));
  EXPECT_EQ(run_->file("restored.dat"), original);
  EXPECT_EQ(run_->file("original.dat"), original);
}

// The close button while a prompt waits with a name typed but not entered.
struct close_case {
  const char* name;
  std::vector<std::string> names_entered;  // before the prompt at which the window is closed
  std::vector<expected_cells> prompt;
  int echo_row, echo_column;  // where that prompt echoes the name
};

class bitfile_close_test : public bitfile_window_test, public ::testing::WithParamInterface<close_case> {};

TEST_P(bitfile_close_test, ends_the_run_with_exit_code_zero_and_creates_no_file) {
  const close_case& at = GetParam();
  write_file("original.dat", "abc");
  ASSERT_EQ(differences_from(main_menu_cells), "");
  ASSERT_TRUE(press({"a"}));
  for (const std::string& name : at.names_entered) {
    ASSERT_TRUE(type(name));
    ASSERT_TRUE(press({"Return"}));
  }
  ASSERT_EQ(differences_from(at.prompt), "");
  ASSERT_TRUE(type("typed.txt"));
  ASSERT_EQ(differences_from({{at.echo_row, at.echo_column, "typed.txt", 14, 0}}), "");

  session_.send_close_request(run_->window());
  EXPECT_EQ(run_->process().wait_exit(patience), 0);
  EXPECT_EQ(files_in_folder(), (std::vector<std::string>{"bitfile", "original.dat"}));
}

INSTANTIATE_TEST_SUITE_P(
    prompts, bitfile_close_test,
    ::testing::Values(close_case{"existing_file_prompt", {}, existing_file_prompt_cells, 6, 40},
                      close_case{"new_file_prompt", {"original.dat"}, new_file_prompt_cells, 9, 35}),
    test_support::case_name{});

// The run ended from outside while a long mode-A pass converts.
enum class outside_end { display_lost, terminate_signal };
struct pass_end_case {
  const char* name;
  outside_end how;
  int exit_code;
  bool names_the_display;  // else nothing on standard error
};

class bitfile_pass_end_test : public bitfile_window_test, public ::testing::WithParamInterface<pass_end_case> {};

TEST_P(bitfile_pass_end_test, ends_the_run_and_leaves_the_output_empty) {
  const pass_end_case& end = GetParam();
  // Long enough that the pass still runs when the test acts on seeing its output created:
  // the pass converts about a gigabyte of output a second.
  write_file("big.dat", std::string(std::size_t(256) << 20, 'x'));
  ASSERT_EQ(differences_from(main_menu_cells), "");
  ASSERT_NO_FATAL_FAILURE(choose_existing_file("a", "big.dat"));
  ASSERT_TRUE(type("out.txt"));
  ASSERT_TRUE(press({"Return"}));
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(run_->folder() / "out.txt"); }, patience));

  const std::string display = session_.display_name();
  if (end.how == outside_end::display_lost) {
    session_.kill_server();
  } else {
    kill(run_->process().id(), SIGTERM);
  }
  EXPECT_EQ(run_->process().wait_exit(patience), end.exit_code);
  EXPECT_EQ(std::filesystem::file_size(run_->folder() / "out.txt"), 0u) << "the pass ended before the test acted";
  EXPECT_EQ(run_->error_output(), end.names_the_display ? "bitfile: lost the X display " + display + "; the run ends\n" : "");
}

INSTANTIATE_TEST_SUITE_P(
    ways, bitfile_pass_end_test,
    ::testing::Values(pass_end_case{"display_lost", outside_end::display_lost, 1, true},
                      pass_end_case{"terminate_signal", outside_end::terminate_signal, 0, false}),
    test_support::case_name{});

// Names typed under a keyboard layout as its users type them, each key sent as its keysym:
// letters of their own keys, dead keys that combine with the next letter and the euro sign
// on AltGr+E. Each character reaches the program as its Windows-1252 code, whose glyph the
// echo shows, and the names go to the system in UTF-8.
struct layout_case {
  const char* name;
  const char* layout;                    // as setxkbmap names it
  std::vector<std::string> environment;  // the locale the run is started in
  std::vector<std::string> existing_keys;
  std::string existing_name;  // UTF-8
  std::string existing_echo;  // Windows-1252
  std::vector<std::string> new_keys;
  std::string new_name;
  std::string new_echo;
};

// The locale unset, as in CI.
const std::vector<std::string> c_locale{"LC_ALL=", "LC_CTYPE=", "LANG="};

class bitfile_layout_test : public bitfile_window_test, public ::testing::WithParamInterface<layout_case> {
 protected:
  // The layout is the user's before the program starts.
  void SetUp() override {
    ASSERT_TRUE(session_.run_tool({"setxkbmap", GetParam().layout}));
    start_run({}, GetParam().environment);
  }
};

TEST_P(bitfile_layout_test, names_typed_on_its_keys_name_files_in_utf8) {
  const layout_case& typed = GetParam();
  const std::string original = "Gr\xfc\xdf" "e\n";
  write_file(typed.existing_name, original);
  ASSERT_EQ(differences_from(main_menu_cells), "");
  ASSERT_TRUE(press({"a"}));
  ASSERT_EQ(differences_from(existing_file_prompt_cells), "");
  ASSERT_TRUE(press(typed.existing_keys));
  ASSERT_EQ(differences_from({{6, 40, typed.existing_echo, 14, 0}}), "");
  ASSERT_TRUE(press({"Return"}));
  ASSERT_EQ(differences_from(new_file_prompt_cells), "") << "the existing name is not taken";
  ASSERT_TRUE(press(typed.new_keys));
  ASSERT_EQ(differences_from({{9, 35, typed.new_echo, 14, 0}}), "");
  ASSERT_TRUE(press({"Return"}));
  ASSERT_EQ(differences_from(main_menu_cells), "") << "no main menu after the conversion";

  EXPECT_EQ(run_->file(typed.new_name), base2_of(original));
  std::vector<std::string> expected{"bitfile", typed.existing_name, typed.new_name};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files_in_folder(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    layouts, bitfile_layout_test,
    ::testing::Values(
        layout_case{"german_letters", "de", c_locale,
                    {"adiaeresis", "period", "b", "i", "n"}, "\xc3\xa4.bin", "\xe4.bin",
                    {"G", "r", "udiaeresis", "ssharp", "e", "period", "b", "2"}, "Gr\xc3\xbc\xc3\x9f" "e.b2",
                    "Gr\xfc\xdf" "e.b2"},
        layout_case{"spanish_dead_key_and_euro_sign", "es", c_locale,
                    {"a", "ntilde", "o", "period", "b", "i", "n"}, "a\xc3\xb1o.bin", "a\xf1o.bin",
                    {"c", "a", "n", "c", "i", "dead_acute", "o", "n", "EuroSign", "period", "b", "2"},
                    "canci\xc3\xb3n\xe2\x82\xac.b2", "canci\xf3n\x80.b2"},
        layout_case{"french_dead_key_in_a_french_locale", "fr", {"LC_ALL=", "LC_CTYPE=", "LANG=fr_FR.UTF-8"},
                    {"f", "dead_circumflex", "e", "t", "e", "period", "b", "i", "n"}, "f\xc3\xaate.bin", "f\xeate.bin",
                    {"d", "eacute", "j", "agrave", "period", "b", "2"}, "d\xc3\xa9j\xc3\xa0.b2", "d\xe9j\xe0.b2"}),
    test_support::case_name{});

TEST_F(bitfile_window_test, mode_a_converts_its_own_running_executable) {
  ASSERT_EQ(differences_from(main_menu_cells), "");
  ASSERT_NO_FATAL_FAILURE(convert("a", "bitfile", "self.b2"));
  const std::filesystem::path executable = run_->folder() / "bitfile";
  const std::filesystem::path reference = run_->scratch_file();
  const std::string command = "basenc --base2msbf -w0 '" + executable.string() + "' > '" + reference.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string output = run_->file("self.b2");
  EXPECT_EQ(output.size(), 8 * std::filesystem::file_size(executable));
  EXPECT_TRUE(output == test_support::read_file(reference)) << "the output differs from basenc's";
}

TEST_F(bitfile_window_test, a_pass_past_the_file_size_limit_asks_for_the_new_name_again) {
  const std::string input(20'000, 'x');
  write_file("in.dat", input);
  // As ulimit -f 100 would set it: 100 KiB, less than the pass's 160,000 bytes.
  constexpr rlim_t limit_bytes = 100 * 1024;
  const rlimit limit{limit_bytes, limit_bytes};
  ASSERT_EQ(prlimit(run_->process().id(), RLIMIT_FSIZE, &limit, nullptr), 0);
  ASSERT_EQ(differences_from(main_menu_cells), "");
  ASSERT_NO_FATAL_FAILURE(choose_existing_file("a", "in.dat"));
  ASSERT_TRUE(type("out.txt"));
  ASSERT_EQ(differences_from({{9, 35, "out.txt", 14, 0}}), "");
  ASSERT_TRUE(press({"Return"}));

  // Asked again: the echo is gone (the cursor blinks in column 35).
  std::vector<expected_cells> asked_again = new_file_prompt_cells;
  asked_again.push_back({9, 36, std::string(45, ' '), -1, 0});
  EXPECT_EQ(differences_from(asked_again), "");
  EXPECT_TRUE(run_->process().running());
  EXPECT_EQ(run_->file("out.txt"), base2_of(input).substr(0, limit_bytes)) << "not as the failed write left it";
}

TEST_F(bitfile_window_test, a_file_under_another_process_s_lease_is_read_once_the_holder_lets_it_go) {
  write_file("leased.dat", "lease");
  const test_support::lease_holder holder(run_->folder() / "leased.dat");
  if (!holder.held()) GTEST_SKIP() << "no lease can be taken on a file here";
  ASSERT_EQ(differences_from(main_menu_cells), "");
  ASSERT_NO_FATAL_FAILURE(convert("a", "leased.dat", "leased.b2"));
  EXPECT_EQ(run_->file("leased.b2"), base2_of("lease"));
}

TEST_F(bitfile_window_test, a_file_of_sys_gives_the_bits_of_the_bytes_it_holds_not_of_its_length) {
  const std::filesystem::path file = "/sys/class/net/lo/address";
  const std::string content = test_support::read_file(file);
  if (content.empty()) GTEST_SKIP() << file << " cannot be read here";
  // A short name to type: a key that finds the keyboard buffer full is dropped, and a
  // loaded machine may let a long name overtake the program's reads.
  std::filesystem::create_symlink(file, run_->folder() / "lo");
  ASSERT_EQ(differences_from(main_menu_cells), "");
  ASSERT_NO_FATAL_FAILURE(convert("a", "lo", "sys.b2"));
  EXPECT_EQ(run_->file("sys.b2"), base2_of(content));
}

// A name that the platform refuses, typed at either prompt.
struct refused_name_case {
  const char* name;
  std::vector<std::string> keys;  // xdotool key names
  std::string on_disc;            // the name that it would have
  bool existing;                  // typed at the existing-file prompt, for a file of that name
};

class bitfile_refused_name_test : public bitfile_window_test,
                                  public ::testing::WithParamInterface<refused_name_case> {};

TEST_P(bitfile_refused_name_test, is_asked_for_again_and_reaches_no_file) {
  const refused_name_case& refused = GetParam();
  write_file("in.dat", "in");
  if (refused.existing) write_file(refused.on_disc, "theirs");
  const std::vector<std::string> before = files_in_folder();
  ASSERT_EQ(differences_from(main_menu_cells), "");
  std::vector<expected_cells> asked_again;
  if (refused.existing) {
    ASSERT_TRUE(press({"a"}));
    ASSERT_EQ(differences_from(existing_file_prompt_cells), "");
    asked_again = existing_file_prompt_cells;
    asked_again.push_back({6, 41, std::string(40, ' '), -1, 0});
  } else {
    ASSERT_NO_FATAL_FAILURE(choose_existing_file("a", "in.dat"));
    asked_again = new_file_prompt_cells;
    asked_again.push_back({9, 36, std::string(45, ' '), -1, 0});
  }
  ASSERT_TRUE(press(refused.keys));
  ASSERT_TRUE(press({"Return"}));
  EXPECT_EQ(differences_from(asked_again), "");
  EXPECT_TRUE(run_->process().running());
  EXPECT_EQ(files_in_folder(), before);
  if (refused.existing) EXPECT_EQ(run_->file(refused.on_disc), "theirs");
}

INSTANTIATE_TEST_SUITE_P(
    names, bitfile_refused_name_test,
    ::testing::Values(
        refused_name_case{"new_with_escape", {"e", "Escape", "x", "period", "b", "2"}, "e\x1bx.b2", false},
        refused_name_case{"new_with_ctrl_a", {"c", "ctrl+a", "period", "b", "2"}, "c\x01.b2", false},
        refused_name_case{"new_with_a_drive_letter", {"c", "colon", "x", "period", "b", "2"}, "c:x.b2", false},
        refused_name_case{"existing_with_escape", {"e", "Escape", "x"}, "e\x1bx", true},
        refused_name_case{"existing_with_ctrl_a", {"c", "ctrl+a"}, "c\x01", true},
        refused_name_case{"existing_with_a_drive_letter", {"c", "colon", "x"}, "c:x", true}),
    test_support::case_name{});

// bitfile started by the ordinary user nobody.
class bitfile_ordinary_user_test : public bitfile_window_test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "only root may start a program as another user";
    start_run({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  }
};

TEST_F(bitfile_ordinary_user_test, a_pipe_without_a_writer_reads_as_empty_and_the_close_button_ends_the_run) {
  // A pipe that the user may read but not write, and that no program writes to.
  const std::filesystem::path pipe = run_->folder() / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  std::filesystem::permissions(pipe, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read | std::filesystem::perms::others_read);
  ASSERT_EQ(differences_from(main_menu_cells), "");
  // The new-file prompt follows: the open does not wait for a writer.
  ASSERT_NO_FATAL_FAILURE(choose_existing_file("a", "pipe"));

  session_.send_close_request(run_->window());
  EXPECT_EQ(run_->process().wait_exit(patience), 0);
}

// With no X server the run ends before any window, and the one line it leaves on standard
// error says which program could not start.
TEST(bitfile_without_display, ends_with_exit_code_one_and_names_the_program_on_standard_error) {
  test_support::temporary_folder folder;
  child_process run({BITFILE_EXECUTABLE}, {"DISPLAY="}, folder / "stderr");
  EXPECT_EQ(run.wait_exit(patience), 1);
  EXPECT_EQ(test_support::read_file(folder / "stderr"), "freeglut (bitfile): failed to open display ''\n");
}

}  // namespace
}  // namespace window_tests
