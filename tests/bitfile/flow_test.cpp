// The program's flow as scripts of keys: the start screen and the main menu, both file
// prompts and their ways back, the error handler and the restart.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "bitfile_run.hpp"
#include "runtime/core/state/large_blocks.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/lease_holder.hpp"

namespace bitfile::testing {
namespace {

using test_support::PrintTo;

using flow_test = bitfile_run;

class coloured_flow_test : public flow_test {
 protected:
  // Each text at its row and column in its colour on black.
  void expect_spans(std::initializer_list<test_support::placed_text> spans) const {
    for (const test_support::placed_text& span : spans) EXPECT_TRUE(test_support::text_at(screen(), span)) << dump();
  }
};

TEST_F(coloured_flow_test, the_start_screen_shows_the_title_and_the_main_menu) {
  expect_main_menu();
  expect_spans({
      {1, 18, "ASCII TO BASE-2 FILE & BASE-2 TO ASCII FILE", 9},
      {3, 1, "<A>", 14},
      {3, 4, "SCII to Base-2 File OR ", 2},
      {3, 27, "<B>", 14},
      {3, 30, "ase-2 to ASCII File: ", 2},
      {24, 30, "Hit <Enter> to Quit", 15},
  });
  EXPECT_TRUE(harness->state().screen.cursor_visible.load());
}

TEST_F(coloured_flow_test, the_prompts_are_green_and_the_typed_names_yellow) {
  write_file("in", "01000001");
  type("bin\rou");
  expect_spans({
      {1, 18, "ASCII TO BASE-2 FILE & BASE-2 TO ASCII FILE", 9},
      {3, 51, "<B>", 14},
      {6, 1, std::string(existing_prompt), 2},
      {6, 40, "in", 14},
      {9, 1, std::string(new_prompt), 2},
      {9, 35, "ou", 14},
  });
  EXPECT_EQ(cursor_row(), 9);
  EXPECT_EQ(cursor_column(), 37);
  EXPECT_TRUE(harness->state().screen.cursor_visible.load());
}

struct menu_choice_case {
  char key;
  char mode;
};

TEST_F(flow_test, a_and_b_in_either_case_choose_the_mode_and_echo_it) {
  const menu_choice_case cases[] = {{'a', 'A'}, {'A', 'A'}, {'b', 'B'}, {'B', 'B'}};
  for (const menu_choice_case& choice : cases) {
    SCOPED_TRACE(::testing::Message() << "key " << choice.key);
    type(std::string(1, choice.key));
    EXPECT_EQ(row(3), padded_row(std::string("<A>SCII to Base-2 File OR <B>ase-2 to ASCII File: <") + choice.mode + ">"));
    for (int column = 51; column <= 53; ++column) EXPECT_EQ(colour(3, column), 14);
    expect_existing_prompt(choice.mode);  // the quit hint on row 24 is wiped too
    EXPECT_EQ(program.menu_key, std::string(1, choice.mode));
    type("\r");  // an empty name goes back to the main menu
    expect_main_menu();
  }
}

TEST_F(flow_test, other_keys_at_the_main_menu_are_dropped_without_a_sign) {
  const std::string before = dump();
  type("\x1b 1c\t\b,\"");
  for (rt::special_key key : {rt::special_key::up, rt::special_key::left, rt::special_key::f1,
                              rt::special_key::f10, rt::special_key::delete_key, rt::special_key::home}) {
    harness->press(key);
  }
  // Extended keys whose scan codes are the letters: F7 and F8 give 0 and "A" or "B", Ctrl+F4
  // and Ctrl+F5 give 0 and "a" or "b".
  for (rt::special_key key : {rt::special_key::f7, rt::special_key::f8}) harness->press(key);
  for (rt::special_key key : {rt::special_key::f4, rt::special_key::f5}) harness->press(key, {.ctrl = true});
  for (char letter : {'x', 'a', 'B'}) harness->press(letter, {.alt = true});
  wait();
  EXPECT_EQ(dump(), before);
  EXPECT_FALSE(harness->ended());
  type("b");
  expect_existing_prompt('B');
}

TEST_F(flow_test, enter_at_the_main_menu_ends_the_run_at_once) {
  const std::string before = dump();
  harness->press('\r');
  wait();
  EXPECT_TRUE(harness->ended());
  EXPECT_TRUE(harness->state().signals.program_finished.load());
  EXPECT_EQ(dump(), before);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// Each name is typed at both prompts; the file `name` exists, so reaching the new-file
// prompt shows that the existing name was taken as `name`.
struct name_input_case {
  const char* typed;
  const char* echo;
  const char* name;
};

TEST_F(flow_test, the_file_name_input_keeps_one_field) {
  const name_input_case cases[] = {
      {"a,b", "ab", "ab"},                       // a comma outside quotes is refused
      {"\"c,d\"", "\"c,d\"", "c,d"},             // inside quotes it is kept, the quotes are not
      {"\"c,d\"x\ty,", "\"c,d\"", "c,d"},       // after the closing quote nothing is taken
      {"\"ef\"\bg\"", "\"efg\"", "efg"},         // Backspace reopens the quoted value
      {"h\"i", "h\"i", "h\"i"},                  // a quote inside a name is a character
      {"  j k  ", "  j k  ", "j k"},             // blanks at both ends are removed
      {"lm\b\bno", "no", "no"},
  };
  type("a");
  for (const name_input_case& input : cases) {
    SCOPED_TRACE(::testing::Message() << "typed \"" << input.typed << '"');
    write_file(input.name, "x");
    type(input.typed);
    EXPECT_EQ(row(6), padded_row(std::string(existing_prompt) + input.echo));
    type("\r");
    expect_new_prompt('A', input.echo);
    EXPECT_EQ(program.existing_name, input.name);
    // The new-file prompt reads its name the same way; `name` exists, so it is asked again.
    type(input.typed);
    EXPECT_EQ(row(9), padded_row(std::string(new_prompt) + input.echo));
    type("\r");
    EXPECT_EQ(program.new_name, input.name);
    expect_new_prompt('A', input.echo);
    type("\r");  // an empty new name goes back to the existing-file prompt
    expect_existing_prompt('A');
  }
}

TEST_F(flow_test, the_256th_character_of_a_name_is_ignored) {
  const std::string longest(255, 'n');
  write_file(longest, "x");
  type("a" + longest + "n");
  // 39 characters of prompt and 255 of name: row 6 from column 40, rows 7 and 8, and 54 on row 9.
  EXPECT_EQ(row(6), padded_row(std::string(existing_prompt) + std::string(41, 'n')));
  EXPECT_EQ(row(7), std::string(80, 'n'));
  EXPECT_EQ(row(8), std::string(80, 'n'));
  EXPECT_EQ(row(9), padded_row(std::string(54, 'n')));
  EXPECT_EQ(cursor_row(), 9);
  EXPECT_EQ(cursor_column(), 55);
  type("\r");
  EXPECT_EQ(program.existing_name, longest);
  EXPECT_EQ(row(9), padded_row(new_prompt)) << dump();
}

// A Tab whose blanks would take the line past 255 characters is a key that would make the
// line too long, and is ignored like the 256th character.
TEST_F(flow_test, a_tab_that_would_pass_the_255th_character_is_ignored) {
  type("a" + std::string(250, 'n') + "\t");
  // 39 characters of prompt and 250 of name: 49 on row 9.
  EXPECT_EQ(row(9), padded_row(std::string(49, 'n'))) << dump();
  EXPECT_EQ(cursor_row(), 9);
  EXPECT_EQ(cursor_column(), 50);
  const std::string longest(255, 'n');
  write_file(longest, "x");
  type("nnnnn\r");
  EXPECT_EQ(program.existing_name, longest);
}

TEST_F(flow_test, empty_names_go_back_one_step_each) {
  write_file("in", "0101");
  for (const char* empty : {"\r", "   \r", "\"\r", "\"\"\r"}) {
    SCOPED_TRACE(::testing::PrintToString(empty));
    type("b");
    type(empty);
    expect_main_menu();  // the choice is no longer shown
  }
  type("bin\r");
  expect_new_prompt('B', "in");
  for (const char* empty : {"\r", "  \r", "\"\"\r"}) {
    SCOPED_TRACE(::testing::PrintToString(empty));
    type(empty);
    expect_existing_prompt('B');  // the choice stays
    type("in\r");
  }
  EXPECT_EQ(program.menu_key, "B");
}

TEST_F(flow_test, a_folder_or_a_missing_file_is_asked_for_again) {
  std::filesystem::create_directory(path("sub"));
  type("a");
  for (const char* name : {"sub\r", "missing\r", "sub/missing\r", "sub\\\r"}) {
    SCOPED_TRACE(::testing::PrintToString(name));
    type(name);
    expect_existing_prompt('A');
  }
}

TEST_F(flow_test, mode_b_refuses_a_file_that_is_no_bit_text) {
  write_file("line", "0101\n");
  write_file("blank", "0101 0101");
  write_file("empty", "");
  type("b");
  for (const char* name : {"line\r", "blank\r"}) {
    SCOPED_TRACE(::testing::PrintToString(name));
    type(name);
    expect_existing_prompt('B');
  }
  type("empty\r");
  expect_new_prompt('B', "empty");
  type("\r\r");
  type("aline\r");  // mode A takes any file
  expect_new_prompt('A', "line");
}

TEST_F(flow_test, an_empty_bit_text_gives_an_empty_file) {
  write_file("empty", "");
  convert('b', "empty", "out");
  expect_main_menu();
  EXPECT_TRUE(exists("out"));
  EXPECT_EQ(read_file("out"), "");
}

TEST_F(flow_test, a_file_under_another_process_s_lease_is_read_once_the_holder_lets_it_go) {
  write_file("leased", "Hi");
  const test_support::lease_holder holder(path("leased"));
  if (!holder.held()) GTEST_SKIP() << "no lease can be taken on a file here";
  type("aleased\r");
  expect_new_prompt('A', "leased");
  type("out\r");
  expect_main_menu();
  EXPECT_EQ(read_file("out"), base2_of("Hi"));
}

TEST_F(flow_test, a_file_that_ends_before_its_length_gives_the_bits_of_the_bytes_that_came) {
  const std::string input = random_bytes(10'000, 3);
  write_file("in", input);
  harness->state().files.before_read = [this] { std::filesystem::resize_file(path("in"), 100); };
  convert('a', "in", "out");
  expect_main_menu();
  EXPECT_EQ(read_file("out"), base2_of(input.substr(0, 100)));
}

TEST_F(flow_test, a_new_name_that_exists_is_asked_for_again_and_the_file_kept) {
  write_file("in", "A");
  write_file("out", "keep");
  type("ain\r");
  type("out\r");
  expect_new_prompt('A', "in");
  EXPECT_EQ(read_file("out"), "keep");
  type("fresh\r");
  expect_main_menu();
  EXPECT_EQ(read_file("fresh"), "01000001");
  EXPECT_EQ(read_file("out"), "keep");
}

TEST_F(flow_test, a_new_file_that_cannot_be_made_goes_back_to_the_new_name) {
  std::filesystem::create_directory(path("sub"));
  const std::string input = random_bytes(100, 1);
  write_file("in", input);
  type("ain\r");
  for (const char* refused : {"nowhere/out\r", "sub\r", "nowhere\\out\r", "e\x1bx.b2\r", "c\x01.b2\r", "c:x.b2\r"}) {
    SCOPED_TRACE(::testing::PrintToString(refused));
    type(refused);
    expect_new_prompt('A', "in");
    EXPECT_EQ(harness->state().files.open_count(), 0);
    EXPECT_EQ(harness->state().handler, rt::handler_state::armed);
  }
  for (const char* unmade : {"nowhere", "e\x1bx.b2", "c\x01.b2", "c:x.b2"}) EXPECT_FALSE(exists(unmade)) << unmade;
  type("out\r");
  expect_main_menu();
  EXPECT_EQ(read_file("out"), base2_of(input));
}

// A tmpfs of 64 KiB: the 128 KiB output of a 16 KiB input does not fit.
class full_mount {
 public:
  explicit full_mount(const std::filesystem::path& where) : where_(where) {
    std::filesystem::create_directory(where_);
    const std::string command = "mount -t tmpfs -o size=64k tmpfs '" + where_.string() + "' 2>/dev/null";
    mounted_ = std::system(command.c_str()) == 0;
  }
  ~full_mount() {
    if (mounted_) std::system(("umount '" + where_.string() + "'").c_str());
  }
  bool mounted() const { return mounted_; }

 private:
  std::filesystem::path where_;
  bool mounted_ = false;
};

struct failing_write_case {
  char mode;
  std::string input;
  std::string output;
};

TEST_F(flow_test, a_failing_write_goes_back_to_the_new_name_and_the_next_holds_the_output_once) {
  const full_mount full(path("full"));
  if (!full.mounted()) GTEST_SKIP() << "mounting a small tmpfs is not allowed here";
  const std::string bytes = random_bytes(128 * 1024, 2);
  const failing_write_case cases[] = {
      {'A', bytes.substr(0, 16 * 1024), base2_of(bytes.substr(0, 16 * 1024))},
      {'B', base2_of(bytes), bytes},
  };
  for (const failing_write_case& pass : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << pass.mode);
    const std::string in = std::string("in") + pass.mode;
    const std::string refused = std::string("full/out") + pass.mode;
    const std::string out = std::string("out") + pass.mode;
    write_file(in, pass.input);
    convert(pass.mode, in, refused);
    expect_new_prompt(pass.mode, in);
    EXPECT_EQ(harness->state().files.open_count(), 0);
    EXPECT_TRUE(exists(refused));  // as the failed write left it
    EXPECT_LT(std::filesystem::file_size(path(refused)), pass.output.size());
    type(out + "\r");
    expect_main_menu();
    EXPECT_EQ(read_file(out), pass.output) << pass.mode;
    EXPECT_EQ(program.output_data, "");  // the restart released it
    std::filesystem::remove(path(refused));
  }
}

// A Unix socket is a file that exists but that no one can open, root included.
void make_socket_file(const std::filesystem::path& where) {
  const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(descriptor, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, where.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(descriptor);
}

TEST_F(flow_test, an_existing_file_that_cannot_be_read_is_asked_for_again_in_the_same_mode) {
  make_socket_file(path("unreadable"));
  write_file("in", "A");
  write_file("bits", "0100001001000011");
  for (const char mode : {'A', 'B'}) {
    SCOPED_TRACE(::testing::Message() << "mode " << mode);
    type(std::string(1, mode) + "unreadable\r");
    expect_existing_prompt(mode);  // not the new-file prompt: nothing would hold that file
    EXPECT_EQ(harness->state().files.open_count(), 0);
    EXPECT_EQ(harness->state().handler, rt::handler_state::armed);
    type(mode == 'A' ? "in\r" : "bits\r");
    expect_new_prompt(mode, mode == 'A' ? "in" : "bits");
    type(std::string("out") + mode + "\r");
    expect_main_menu();
  }
  EXPECT_EQ(read_file("outA"), "01000001");
  EXPECT_EQ(read_file("outB"), "BC");
}

TEST_F(flow_test, an_existing_file_longer_than_a_string_ends_the_run_out_of_memory) {
  std::ofstream(path("huge")).close();
  std::filesystem::resize_file(path("huge"), std::uintmax_t{1} << 31);  // sparse: no disk used
  convert('b', "huge", "out");
  EXPECT_TRUE(harness->ended());
  EXPECT_TRUE(harness->ended_by_critical_error());
  ASSERT_EQ(harness->boxes().shown.size(), 1u);
  EXPECT_EQ(harness->boxes().shown[0].text, "Out of memory");
  EXPECT_FALSE(exists("out"));
}

TEST_F(flow_test, keys_typed_during_a_conversion_reach_the_main_menu_after_the_restart) {
  const std::string input = random_bytes(1u << 20, 3);
  write_file("in", input);
  type("ain\r");
  at_block(2, [this] { harness->press_now('b'); });  // chooses mode B at the next menu
  type("out\r");
  EXPECT_TRUE(read_file("out") == base2_of(input));
  expect_existing_prompt('B');
  type("\r");
  expect_main_menu();

  type("ain\r");
  at_block(2, [this] { harness->press_now('\r'); });  // ends the run at the next menu
  type("out2\r");
  EXPECT_TRUE(harness->ended());
  EXPECT_TRUE(read_file("out2") == base2_of(input));
}

// Waits on the program thread until the shutdown asks it to stop, which the window's
// threads would do while the pass goes on; gives up after a minute, when the pass then
// ends and the test fails on its output.
void wait_for_the_shutdown(const rt::run_state& run) {
  test_support::eventually([&run] { return run.signals.exit_requested.load(); }, std::chrono::minutes(1));
}

// Pause, the close button and Ctrl+Break during a mode-A pass, each acting where it comes:
// at the block the pass has reached, or while its output's room is made present, before
// the first byte.
enum class pass_event { pause_then_resume, close_button, ctrl_break };
enum class pass_moment { second_block, output_populate };

struct pass_event_case {
  const char* name;
  pass_event event;
  pass_moment moment;
};

class pass_event_test : public bitfile_run, public ::testing::WithParamInterface<pass_event_case> {
 protected:
  void act_at(pass_moment moment, std::function<void()> action) {
    if (moment == pass_moment::second_block) {
      at_block(2, std::move(action));
    } else {
      at_populate_piece(1, std::move(action));
    }
  }
};

TEST_P(pass_event_test, acts_during_a_pass_and_a_pass_that_ends_the_run_leaves_an_empty_file) {
  const pass_event_case& at = GetParam();
  // An output of 128 MiB, of which the program thread makes present more than one piece
  // when nothing stops it.
  const std::size_t input_bytes =
      at.moment == pass_moment::second_block ? 1u << 20 : 2 * rt::parallel_populate_bytes / 8;
  const std::string input = random_bytes(input_bytes, 12);
  write_file("in", input);
  type("ain\r");
  rt::run_state& run = harness->state();
  switch (at.event) {
    case pass_event::pause_then_resume: {
      act_at(at.moment, [&run] { rt::pause_program(run); });
      type("out\r");
      EXPECT_FALSE(harness->ended());
      EXPECT_EQ(read_file("out"), "");
      EXPECT_LT(program.position, int(input.size())) << "held at the end of the pass, not where Pause came";
      if (at.moment == pass_moment::second_block) {
        // The page shows the display of the byte where the pass holds.
        const int number = std::stoi(row(12).substr(15));
        EXPECT_LT(number, int(input.size()));
        EXPECT_EQ(row(14), padded_row("Decimal Value: " + std::to_string(std::uint8_t(input[number - 1])))) << dump();
      } else {
        EXPECT_EQ(program.position, 0) << "the pass began before its output's room was made";
        EXPECT_EQ(last_populate_piece, 1) << "the room was made on after Pause";
      }
      harness->press_now('b');  // stays in the buffer for the main menu
      rt::resume_program(run);
      wait();
      EXPECT_TRUE(read_file("out") == base2_of(input));
      expect_existing_prompt('B');
      return;
    }
    case pass_event::close_button:
      act_at(at.moment, [&run] {
        rt::press_close_button(run);
        wait_for_the_shutdown(run);
      });
      break;
    case pass_event::ctrl_break:
      act_at(at.moment, [&run] {
        rt::press_ctrl_break(run);
        wait_for_the_shutdown(run);
      });
      break;
  }
  type("out\r");
  EXPECT_TRUE(harness->ended());
  EXPECT_EQ(read_file("out"), "");
  EXPECT_LT(program.position, int(input.size())) << "stopped at the end of the pass, not where the event came";
  if (at.moment == pass_moment::output_populate) {
    EXPECT_EQ(last_populate_piece, 1) << "the room was made on";
  }
}

INSTANTIATE_TEST_SUITE_P(
    events, pass_event_test,
    ::testing::Values(pass_event_case{"pause_then_resume", pass_event::pause_then_resume, pass_moment::second_block},
                      pass_event_case{"close_button", pass_event::close_button, pass_moment::second_block},
                      pass_event_case{"ctrl_break", pass_event::ctrl_break, pass_moment::second_block},
                      pass_event_case{"pause_then_resume_while_the_output_is_made_present",
                                      pass_event::pause_then_resume, pass_moment::output_populate},
                      pass_event_case{"close_button_while_the_output_is_made_present", pass_event::close_button,
                                      pass_moment::output_populate},
                      pass_event_case{"ctrl_break_while_the_output_is_made_present", pass_event::ctrl_break,
                                      pass_moment::output_populate}),
    test_support::case_name{});

// The close button while the room of a large existing file is made present: the run ends
// before the file is read, and no new file is asked for.
TEST_F(flow_test, the_close_button_while_a_large_file_is_made_room_for_ends_the_run_before_the_read) {
  write_file("in", std::string(2 * rt::parallel_populate_bytes, '1'));
  rt::run_state& run = harness->state();
  at_populate_piece(1, [&run] {
    rt::press_close_button(run);
    wait_for_the_shutdown(run);
  });
  type("bin\r");
  EXPECT_TRUE(harness->ended());
  EXPECT_EQ(last_populate_piece, 1) << "the room was made on";
  EXPECT_TRUE(program.file_data.empty());
  EXPECT_TRUE(harness->boxes().shown.empty());
}

TEST_F(flow_test, after_the_restart_the_screen_is_as_at_the_start_and_every_variable_empty) {
  const std::string start = dump();
  const auto expect_every_variable_cleared = [this] {
    for (const rt::program_string* text :
         {&program.menu_key, &program.existing_name, &program.file_data, &program.new_name, &program.bit_group,
          &program.group_high_bits, &program.group_high_digit, &program.group_low_bits, &program.group_low_digit,
          &program.hex_literal, &program.converted_piece, &program.output_data, &program.current_char,
          &program.char_high_digit, &program.char_low_digit, &program.char_high_bits, &program.char_low_bits}) {
      EXPECT_EQ(*text, "");
    }
    EXPECT_EQ(program.existing_file_number, 0);
    EXPECT_EQ(program.position, 0);
    EXPECT_EQ(program.new_file_number, 0);
    EXPECT_EQ(harness->state().handler, rt::handler_state::armed);  // armed again by the start
  };
  write_file("in", "some bytes");
  convert('a', "in", "out");
  EXPECT_EQ(dump(), start);
  expect_every_variable_cleared();
  convert('b', "out", "back");
  EXPECT_EQ(dump(), start);
  expect_every_variable_cleared();
  EXPECT_EQ(read_file("back"), "some bytes");
}

TEST_F(flow_test, closing_the_window_at_a_prompt_creates_no_file) {
  write_file("in", "A");
  type("ain\rout");
  harness->close();
  EXPECT_TRUE(harness->ended());
  EXPECT_FALSE(exists("out"));
}

}  // namespace
}  // namespace bitfile::testing
