/*
 * Tests the runtime's numbered-file statements against a real temporary folder: the three kinds of
 * open, block reads and writes, whole-file reads, lengths, closes and the error number that each
 * failure leaves in the run's signals. Each test gets a files_test fixture whose run resolves
 * relative names in the temporary folder, which holds a folder "sub" with inner.txt and the
 * four-byte plain.txt; TearDown closes every file still open. Races are staged through the run's
 * before_open and before_read hooks, and failing closes through close_descriptor. Cases that need
 * another user, a private mount or a file-size limit run in a child via run_in_child and are
 * skipped when the platform refuses that set-up.
 */
#include "runtime/core/statements/files.hpp"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/core/statements/program_statements.hpp"
#include "runtime/desktop/platform/file_size_limit.hpp"
#include "tests/support/lease_holder.hpp"
#include "tests/support/run_fixture.hpp"
#include "tests/support/run_in_child.hpp"
#include "tests/support/temporary_folder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using test_support::read_file;
using test_support::write_file;

// Every path under the folder, in subfolders too, sorted so that two listings compare equal
// whatever order the iterator gives; tests compare one taken before with one taken after to show
// that nothing was made or removed.
std::vector<std::string> listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) names.push_back(entry.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Inside a child: the ordinary user nobody from here on, whom file permissions bind.
void become_nobody() {
  // The groups go first, then the group id, then the user id: once the user id is given up, the
  // process may no longer change its groups or group id.
  constexpr uid_t nobody = 65534;
  if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 ||
      setresuid(nobody, nobody, nobody) != 0) {
    throw "dropping privileges is not allowed here"s;
  }
}

// The test's folder, which only its owner may enter, entered and read by everyone.
void open_to_others(const fs::path& folder) {
  // The folder becomes 0755, so that a child running as nobody can enter it and list it; without
  // this every open in that child would fail on the folder rather than on the file's own
  // permissions.
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

// Inside a child: a private tmpfs of 64 KiB at `folder`.
void mount_small_tmpfs(const fs::path& folder) {
  // The child gets its own mount namespace, and / is made recursively private so that the tmpfs
  // mount does not propagate to the parent's namespace; size=64k is what a 128 KiB write later
  // fills.
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
    throw "mounting a tmpfs is not allowed here"s;
  }
}

class files_test : public ::testing::Test {
 protected:
  void SetUp() override {
    // Relative names resolve in this directory, so every name the tests open lands in the
    // temporary folder.
    fixture.run.files.directory = folder.string();
    fs::create_directory(folder / "sub");
    write_file(folder / "sub" / "inner.txt", "inner");
    write_file(folder / "plain.txt", "0101");
  }
  void TearDown() override {
    // With no number, close_file closes every open file, so a test that stops early leaves nothing
    // open for the next one.
    rt::close_file();
  }

  int error() const { return fixture.run.signals.error_code.load(); }
  void clear_error() { fixture.run.signals.error_code.store(0); }
  // A negative value means the number is not open, as the loop that fills every number relies on.
  int descriptor(int number) const { return fixture.run.files.descriptors[number]; }

  rt::testing::run_fixture fixture;
  test_support::temporary_folder temporary;
  // Declared after temporary, so it refers to a folder that already exists.
  const fs::path& folder = temporary.path();
};

TEST_F(files_test, open_creates_a_missing_file_empty_and_never_truncates) {
  // A missing file is made with length 0; the reopen below finds the 5 bytes still there, so
  // opening never truncates.
  rt::open_file("new.bin", 1);
  ASSERT_EQ(error(), 0);
  EXPECT_TRUE(fs::exists(folder / "new.bin"));
  EXPECT_EQ(rt::file_length(1), 0);
  rt::put_block_to_file(1, "hello");
  rt::close_file(1);

  rt::open_file("new.bin", 1);
  EXPECT_EQ(rt::file_length(1), 5);
  // get_string_from_file fills as many bytes as the target already holds, so the target is made 5
  // bytes long first.
  rt::program_string content(5, ' ');
  rt::get_string_from_file(1, content);
  EXPECT_EQ(content, "hello");
  rt::close_file(1);
  EXPECT_EQ(read_file(folder / "new.bin"), "hello");
  EXPECT_EQ(error(), 0);
}

TEST_F(files_test, reading_starts_at_the_first_byte_and_leaves_bytes_past_the_end) {
  rt::open_file("plain.txt", 1);
  rt::program_string first(2, ' ');
  rt::get_string_from_file(1, first);
  EXPECT_EQ(first, "01");
  rt::program_string rest = "xxxxx";
  // Only two bytes remain after "01", so only the first two of the five are overwritten, giving
  // "01xxx".
  rt::get_string_from_file(1, rest);
  EXPECT_EQ(rest, "01xxx");
  rt::program_string after_end = "yy";
  // At the end of the file the target stays as it was, and neither this read nor the read into an
  // empty target raises an error.
  rt::get_string_from_file(1, after_end);
  EXPECT_EQ(after_end, "yy");
  rt::program_string nothing;
  rt::get_string_from_file(1, nothing);
  EXPECT_EQ(error(), 0);
  rt::close_file(1);
  EXPECT_EQ(read_file(folder / "plain.txt"), "0101");
}

TEST_F(files_test, blocks_go_out_at_the_current_position_and_an_empty_block_writes_nothing) {
  rt::open_file("out.bin", 1);
  rt::put_block_to_file(1, "");
  EXPECT_EQ(error(), 0);
  EXPECT_EQ(rt::file_length(1), 0);
  rt::put_block_to_file(1, "ab");
  // The s suffix keeps the NUL byte, which would end a plain char literal.
  rt::put_block_to_file(1, "\0\xff"s);
  rt::close_file(1);
  EXPECT_EQ(read_file(folder / "out.bin"), "ab\0\xff"s);
  EXPECT_EQ(error(), 0);
}

TEST_F(files_test, a_failed_open_gives_the_error_of_its_cause_and_leaves_nothing_behind) {
  struct open_case {
    std::string name;
    int expected_error;
  };
  // A backslash and a slash give the same 76 for a missing folder, and so does a name under a
  // plain file; drive names, control bytes, the empty name, an embedded NUL and names too long
  // give 64; a folder gives 70 whether named bare, with a trailing backslash or absolutely.
  const open_case cases[] = {
      {"missing/x.txt", 76},
      {"missing\\x.txt", 76},
      {"C:\\data\\x.txt", 64},
      {"c:x.b2", 64},
      {"z:", 64},
      {"e\x1bx.b2", 64},
      {"c\x01.b2", 64},
      {"tab\t.b2", 64},
      {"sub\\\x1f", 64},
      {"plain.txt/x.txt", 76},
      {"sub", 70},
      {"sub\\", 70},
      {(folder / "sub").string(), 70},
      {"", 64},
      {"a\0b"s, 64},
      {std::string(300, 'n'), 64},
      {std::string(200, '\xe4'), 64},  // 400 bytes in UTF-8, longer than a name may be
  };
  const auto before = listing(folder);
  for (const auto& c : cases) {
    rt::open_file(c.name, 1);
    EXPECT_EQ(error(), c.expected_error) << '"' << c.name << '"';
    // No descriptor is left open by any failed open.
    EXPECT_EQ(fixture.run.files.open_count(), 0) << '"' << c.name << '"';
    // The error is cleared for each case, since a pending error makes every later file call do
    // nothing.
    clear_error();
  }
  EXPECT_EQ(listing(folder), before);
}

// An open of a name, with what changes in the folder between the program's check of the
// name and the open.
struct changed_folder_case {
  std::string name;
  std::function<void()> meanwhile;
  int expected_error;
};

TEST_F(files_test, a_new_file_is_made_only_where_no_name_is_by_the_time_of_the_open) {
  // "dangling" points at target.txt, which does not exist; "to_plain" points at plain.txt.
  fs::create_symlink(folder / "target.txt", folder / "dangling");
  fs::create_symlink(folder / "plain.txt", folder / "to_plain");
  // create_new_file refuses every existing name with 58, links and dangling links included; in the
  // last two cases the name appears only after the program's check, and the open must still refuse
  // it.
  const changed_folder_case cases[] = {
      {"fresh.bin", {}, 0},
      {"plain.txt", {}, 58},
      {"dangling", {}, 58},
      {"to_plain", {}, 58},
      {"sub", {}, 58},
      {"missing\\x.txt", {}, 76},
      {"raced.txt", [&] { write_file(folder / "raced.txt", "theirs"); }, 58},
      {"link_raced.txt", [&] { fs::create_symlink(folder / "target.txt", folder / "link_raced.txt"); }, 58},
  };
  for (const auto& c : cases) {
    // An empty function stands for no change between the check and the open.
    fixture.run.files.before_open = c.meanwhile;
    rt::create_new_file(c.name, 1);
    EXPECT_EQ(error(), c.expected_error) << c.name;
    EXPECT_EQ(fixture.run.files.open_count(), c.expected_error == 0 ? 1 : 0) << c.name;
    clear_error();
    // Closes everything each round, so number 1 is free for the next case.
    rt::close_file();
  }
  EXPECT_EQ(read_file(folder / "fresh.bin"), "");
  EXPECT_EQ(read_file(folder / "plain.txt"), "0101");
  EXPECT_EQ(read_file(folder / "raced.txt"), "theirs");
  // Had a link been followed, the file it names would now exist.
  EXPECT_FALSE(fs::exists(folder / "target.txt")) << "a symbolic link was followed";
}

TEST_F(files_test, opening_an_existing_file_never_makes_one) {
  // The last case removes plain.txt between the check and the open; the open must then give 53
  // rather than make the file again.
  const changed_folder_case cases[] = {
      {"plain.txt", {}, 0},
      {"sub\\inner.txt", {}, 0},
      {"missing.txt", {}, 53},
      {"missing\\x.txt", {}, 76},
      {"sub", {}, 70},
      {"plain.txt", [&] { fs::remove(folder / "plain.txt"); }, 53},
  };
  for (const auto& c : cases) {
    const auto before = listing(folder);
    fixture.run.files.before_open = c.meanwhile;
    rt::open_existing_file(c.name, 1);
    EXPECT_EQ(error(), c.expected_error) << c.name;
    if (c.expected_error == 0) {
      rt::program_string content(4, ' ');
      rt::get_string_from_file(1, content);
      // Anything but four blanks shows that bytes were read, whether "0101" from plain.txt or
      // "inne" from inner.txt.
      EXPECT_NE(content, "    ") << c.name;
    } else if (!c.meanwhile) {
      EXPECT_EQ(listing(folder), before) << c.name;
    }
    clear_error();
    rt::close_file();
  }
  EXPECT_FALSE(fs::exists(folder / "plain.txt")) << "the vanished file was made again";
  EXPECT_FALSE(fs::exists(folder / "missing.txt"));
}

TEST_F(files_test, names_that_the_platform_refuses_reach_no_file_that_has_them) {
  // The test itself writes files under names that every open refuses with 64; file_exists must
  // deny them, and no open may reach them.
  const std::string names[] = {"e\x1bx.b2", "c\x01.b2", "c:x.b2", "Q:", "nl\n"};
  for (const auto& name : names) write_file(folder / name, "theirs");
  const auto before = listing(folder);
  for (const auto& name : names) {
    EXPECT_EQ(rt::file_exists(name), rt::false_value) << name;
    // The three open functions share the signature (name, number), so they can be looped over.
    for (const auto& open : {rt::open_existing_file, rt::open_file, rt::create_new_file}) {
      open(name, 1);
      EXPECT_EQ(error(), 64) << name;
      EXPECT_EQ(fixture.run.files.open_count(), 0) << name;
      clear_error();
    }
  }
  EXPECT_EQ(listing(folder), before);
  for (const auto& name : names) EXPECT_EQ(read_file(folder / name), "theirs") << name;
}

// A file read whole (as both programs read their input), with what happens to it between
// the program's look at its length and the read.
struct whole_read_case {
  const char* name;
  std::function<void(const fs::path&)> meanwhile;
  std::string expected;
};

TEST_F(files_test, a_file_read_whole_gives_the_bytes_that_came) {
  const std::string content(300'000, 'a');
  // Each hook changes the file after its length is looked at and before the read. A cut file gives
  // the bytes that are left; a file grown with zeros to 400000 bytes still gives only the 300000
  // first seen.
  const whole_read_case cases[] = {
      {"unchanged", {}, content},
      {"cut shorter", [](const fs::path& file) { fs::resize_file(file, 1000); }, content.substr(0, 1000)},
      {"cut to nothing", [](const fs::path& file) { fs::resize_file(file, 0); }, ""},
      {"grown", [](const fs::path& file) { fs::resize_file(file, 400'000); }, content},
  };
  for (const auto& c : cases) {
    const fs::path file = folder / "whole.bin";
    write_file(file, content);
    // The hook refers to c and file, which outlive the read.
    fixture.run.files.before_read = [&] { if (c.meanwhile) c.meanwhile(file); };
    rt::open_existing_file("whole.bin", 1);
    // The old content is replaced whole, not overwritten in part as get_string_from_file does.
    rt::program_string data = "old";
    rt::read_whole_file(1, data);
    EXPECT_EQ(error(), 0) << c.name;
    EXPECT_TRUE(data == c.expected) << c.name << ": " << data.size() << " bytes";
    // read_whole_file leaves no file open once it has read.
    EXPECT_EQ(fixture.run.files.open_count(), 0) << c.name;
  }
}

TEST_F(files_test, a_file_of_sys_reads_as_long_as_it_is_not_as_its_length) {
  // A sysfs file whose reported size is larger than what it holds; the read must go by the bytes
  // that come, and the assertion checks that the file still shows this here.
  const fs::path file = "/sys/class/net/lo/address";
  const std::string content = read_file(file);
  if (content.empty()) GTEST_SKIP() << file << " cannot be read here";
  ASSERT_GT(fs::file_size(file), content.size()) << "the file's length is what it holds";
  rt::open_existing_file(file.string(), 1);
  rt::program_string data;
  rt::read_whole_file(1, data);
  EXPECT_EQ(error(), 0);
  EXPECT_EQ(data, content);
}

TEST_F(files_test, a_file_under_another_process_s_lease_opens_once_the_holder_lets_it_go) {
  for (const auto& open : {rt::open_existing_file, rt::open_file}) {
    // The holder takes a lease on plain.txt from another process; each open must succeed and read
    // the whole file. Because read_whole_file closes the file, number 1 is free again in the
    // second round.
    const test_support::lease_holder holder(folder / "plain.txt");
    if (!holder.held()) GTEST_SKIP() << "no lease can be taken on a file here";
    open("plain.txt", 1);
    ASSERT_EQ(error(), 0);
    rt::program_string data;
    rt::read_whole_file(1, data);
    EXPECT_EQ(data, "0101");
  }
}

TEST_F(files_test, file_numbers_out_of_range_or_not_open_are_error_52) {
  rt::open_file("plain.txt", 1);
  ASSERT_EQ(error(), 0);
  // Kept to show that none of the refused calls below replaced file 1.
  const int first = descriptor(1);
  struct number_case {
    const char* what;
    std::function<void()> call;
    int expected_error;
  };
  rt::program_string target = "zz";
  // Numbers run from 1 to 255: 0, -1, 256 and 300 give 52, and so does a number in range that is
  // not open, even for an empty write. Opening a number already open gives 55 whatever the name,
  // while closing a number that is not open gives no error.
  const number_case cases[] = {
      {"open 0", [] { rt::open_file("b.txt", 0); }, 52},
      {"open -1", [] { rt::open_file("b.txt", -1); }, 52},
      {"open 256", [] { rt::open_file("b.txt", 256); }, 52},
      {"open 1 again", [] { rt::open_file("b.txt", 1); }, 55},
      {"open another name under 1", [] { rt::open_file("plain.txt", 1); }, 55},
      {"length of 2", [] { rt::file_length(2); }, 52},
      {"length of 0", [] { rt::file_length(0); }, 52},
      {"read from 2", [&] { rt::get_string_from_file(2, target); }, 52},
      {"write to 300", [] { rt::put_block_to_file(300, "x"); }, 52},
      {"empty write to 2", [] { rt::put_block_to_file(2, ""); }, 52},
      {"close 0", [] { rt::close_file(0); }, 52},
      {"close 256", [] { rt::close_file(256); }, 52},
      {"close 9, not open", [] { rt::close_file(9); }, 0},
  };
  for (const auto& c : cases) {
    c.call();
    EXPECT_EQ(error(), c.expected_error) << c.what;
    clear_error();
  }
  EXPECT_EQ(descriptor(1), first);
  EXPECT_EQ(fixture.run.files.open_count(), 1);
  // The refused read left the target untouched, and the refused opens made no b.txt.
  EXPECT_EQ(target, "zz");
  EXPECT_FALSE(fs::exists(folder / "b.txt"));
}

TEST_F(files_test, nothing_happens_while_an_error_is_pending) {
  rt::open_file("plain.txt", 1);
  // With error 5 pending, each call after it does nothing: the open makes no file, the length
  // comes back 0 and the read, write and close leave everything as it was.
  rt::raise_error(5);
  rt::open_file("new.txt", 2);
  EXPECT_FALSE(fs::exists(folder / "new.txt"));
  EXPECT_EQ(rt::file_length(1), 0);
  rt::program_string target = "zz";
  rt::get_string_from_file(1, target);
  EXPECT_EQ(target, "zz");
  rt::put_block_to_file(1, "9");
  rt::close_file(1);
  EXPECT_EQ(fixture.run.files.open_count(), 1);
  EXPECT_EQ(error(), 5);
  EXPECT_EQ(read_file(folder / "plain.txt"), "0101");

  // A close of every file still works while the error is pending, and the error stays.
  rt::close_file();
  EXPECT_EQ(fixture.run.files.open_count(), 0);
  EXPECT_EQ(error(), 5);
}

TEST_F(files_test, backslash_separates_folders_and_relative_names_lie_in_the_directory) {
  // The backslash is taken as a folder separator, so the file lands in sub/made.txt.
  rt::open_file("sub\\made.txt", 1);
  rt::put_block_to_file(1, "x");
  rt::close_file(1);
  EXPECT_EQ(read_file(folder / "sub" / "made.txt"), "x");
  EXPECT_EQ(rt::file_exists("sub\\made.txt"), rt::true_value);

  // A new directory moves where relative names resolve; the absolute name ignores it.
  fixture.run.files.directory = (folder / "sub").string();
  rt::open_file("relative.txt", 1);
  rt::open_file((folder / "absolute.txt").string(), 2);
  rt::close_file();
  EXPECT_EQ(error(), 0);
  EXPECT_TRUE(fs::exists(folder / "sub" / "relative.txt"));
  EXPECT_TRUE(fs::exists(folder / "absolute.txt"));
}

TEST_F(files_test, file_exists_only_for_a_file_that_is_not_a_folder) {
  struct exists_case {
    std::string name;
    rt::truth expected;
  };
  // A folder gives false, and so does a name with an embedded NUL, even though its part before the
  // NUL names plain.txt.
  const exists_case cases[] = {
      {"plain.txt", rt::true_value},
      {"sub\\inner.txt", rt::true_value},
      {(folder / "plain.txt").string(), rt::true_value},
      {"sub", rt::false_value},
      {"missing.txt", rt::false_value},
      {"missing\\inner.txt", rt::false_value},
      {"", rt::false_value},
      {"plain.txt\0junk"s, rt::false_value},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::file_exists(c.name), c.expected) << '"' << c.name << '"';
  EXPECT_EQ(error(), 0);
}

TEST_F(files_test, next_free_file_number_is_the_lowest_not_open) {
  EXPECT_EQ(rt::next_free_file_number(), 1);
  rt::open_file("a.txt", 1);
  rt::open_file("b.txt", 2);
  rt::open_file("c.txt", 4);
  EXPECT_EQ(rt::next_free_file_number(), 3);
  rt::close_file(2);
  EXPECT_EQ(rt::next_free_file_number(), 2);
  // Every free number up to highest_file_number is opened on plain.txt, so 255 files are open and
  // that is the highest number.
  for (int number = 1; number <= rt::highest_file_number; ++number) {
    if (descriptor(number) < 0) rt::open_file("plain.txt", number);
  }
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(fixture.run.files.open_count(), 255);
  // With every number taken the answer is one that open_file refuses.
  EXPECT_EQ(rt::next_free_file_number(), 0);
  rt::close_file();
  EXPECT_EQ(fixture.run.files.open_count(), 0);
  EXPECT_EQ(rt::next_free_file_number(), 1);
}

TEST_F(files_test, open_files_are_not_inherited_by_other_programs) {
  rt::open_file("plain.txt", 1);
  // The descriptor carries FD_CLOEXEC, so an exec in this process does not pass it on.
  EXPECT_NE(fcntl(descriptor(1), F_GETFD) & FD_CLOEXEC, 0);
}

TEST_F(files_test, file_length_is_64_bit) {
  // Five billion is beyond 2^32, so a 32-bit length would come back wrong.
  constexpr std::int64_t length = 5'000'000'000;
  {
    // Creates the file empty; the stream closes at the end of the block, before the resize.
    std::ofstream(folder / "sparse.bin");
  }
  std::error_code failed;
  // The error_code overload turns a failure into a skip instead of a throw.
  fs::resize_file(folder / "sparse.bin", length, failed);
  if (failed) GTEST_SKIP() << "this file system cannot hold a sparse file of 5 GB";
  rt::open_file("sparse.bin", 1);
  EXPECT_EQ(rt::file_length(1), length);
}

TEST_F(files_test, without_permission_opens_fall_back_to_reading_or_writing_only) {
  write_file(folder / "readonly.txt", "data");
  write_file(folder / "writeonly.txt", "data");
  write_file(folder / "none.txt", "data");
  fs::create_directory(folder / "locked");
  fs::permissions(folder / "readonly.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(folder / "writeonly.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
  fs::permissions(folder / "none.txt", fs::perms::none);
  fs::permissions(folder / "locked", fs::perms::owner_all);
  open_to_others(folder);

  // Runs one step and takes the error it left, clearing it, so each step is recorded apart and a
  // pending error never silences the next one.
  auto error_after = [](const std::function<void()>& step) {
    step();
    return rt::active_run().signals.error_code.exchange(0);
  };
  const auto report = test_support::run_in_child([&] {
    // From here the child is nobody, so every file's permission bits apply to it.
    become_nobody();
    rt::program_string read_back(4, ' ');
    rt::program_string unread = "zzzz";
    std::vector<int> errors = {
        error_after([] { rt::open_file("new.txt", 1); }),
        error_after([] { rt::open_file("readonly.txt", 1); }),
        error_after([&] { rt::get_string_from_file(1, read_back); }),
        error_after([] { rt::put_block_to_file(1, "x"); }),
        error_after([] { rt::close_file(1); }),
        error_after([] { rt::open_file("writeonly.txt", 1); }),
        error_after([&] { rt::get_string_from_file(1, unread); }),
        error_after([] { rt::put_block_to_file(1, "DA"); }),
        error_after([] { rt::close_file(1); }),
        error_after([] { rt::open_file("none.txt", 1); }),
        error_after([] { rt::open_file("locked\\x.txt", 1); }),
    };
    // The two checks go in as 1 or 0 after the error numbers.
    errors.push_back(read_back == "data");
    errors.push_back(unread == "zzzz");
    return errors;
  });
  if (!report.skipped.empty()) GTEST_SKIP() << report.skipped;
  const std::vector<int> expected = {
      53,         // a missing file in a folder that may not be written
      0, 0, 70,   // a file that may only be read: it reads, a write is refused
      0,
      0, 75, 0,   // a file that may only be written: it writes, a read fails
      0,
      70,         // a file that may be neither read nor written
      70,         // a folder that may not be entered
      1, 1,
  };
  EXPECT_EQ(report.values, expected);
  EXPECT_EQ(read_file(folder / "readonly.txt"), "data");
  // "DA" overwrote the first two bytes: the open did not truncate, and the write started at byte
  // 1.
  EXPECT_EQ(read_file(folder / "writeonly.txt"), "DAta");
  // The folder belongs to the test's user and only others' read and enter bits are set, so nobody
  // could not make new.txt, hence the 53.
  EXPECT_FALSE(fs::exists(folder / "new.txt"));
}

TEST_F(files_test, a_read_only_file_system_refuses_writes) {
  const fs::path mounted = folder / "mounted";
  fs::create_directory(mounted);
  fixture.run.files.directory = mounted.string();
  const auto report = test_support::run_in_child([&] {
    mount_small_tmpfs(mounted);
    write_file(mounted / "kept.txt", "data");
    // kept.txt is written while the tmpfs is still writable; after the remount the opens face a
    // read-only file system.
    if (mount(nullptr, mounted.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      throw "remounting read-only is not allowed here"s;
    }
    std::vector<int> errors;
    auto record = [&] { errors.push_back(rt::active_run().signals.error_code.exchange(0)); };
    rt::open_file("new.txt", 1);
    record();
    rt::open_file("kept.txt", 1);
    record();
    rt::program_string content(4, ' ');
    rt::get_string_from_file(1, content);
    record();
    rt::put_block_to_file(1, "x");
    record();
    errors.push_back(content == "data");
    return errors;
  });
  if (!report.skipped.empty()) GTEST_SKIP() << report.skipped;
  // The new name gives 53, the kept file opens and reads, the write gives 70, and the 1 shows
  // "data" was read back.
  EXPECT_EQ(report.values, (std::vector<int>{53, 0, 0, 70, 1}));
}

TEST_F(files_test, a_write_to_a_full_disk_is_error_75) {
  const fs::path mounted = folder / "mounted";
  fs::create_directory(mounted);
  fixture.run.files.directory = mounted.string();
  const auto report = test_support::run_in_child([&] {
    mount_small_tmpfs(mounted);
    std::vector<int> errors;
    rt::open_file("fits.bin", 1);
    // 1000 bytes fit in the 64 KiB tmpfs; the 128 KiB block below cannot, giving 75.
    rt::put_block_to_file(1, std::string(1000, '1'));
    errors.push_back(rt::active_run().signals.error_code.exchange(0));
    rt::open_file("full.bin", 2);
    rt::put_block_to_file(2, std::string(128 * 1024, '0'));
    errors.push_back(rt::active_run().signals.error_code.exchange(0));
    return errors;
  });
  if (!report.skipped.empty()) GTEST_SKIP() << report.skipped;
  EXPECT_EQ(report.values, (std::vector<int>{0, 75}));
}

// A typed name with letters beyond ASCII: one byte of the code page each, as the keyboard
// gives them.
struct code_page_name_case {
  std::string typed;
  std::string on_disc;  // the same name in UTF-8
};

TEST_F(files_test, names_with_letters_beyond_ascii_are_spelt_in_utf8_on_the_disc) {
  // Each typed code-page byte is spelt in UTF-8 on the disc, and a backslash becomes a folder
  // separator, so the last case lands inside sub.
  const code_page_name_case cases[] = {
      {"\xe4.b2", "\xc3\xa4.b2"},
      {"\xe9t\xe9", "\xc3\xa9t\xc3\xa9"},
      {"\x80\xbf", "\xe2\x82\xac\xc2\xbf"},
      {"\x8c\x9a", "\xc5\x92\xc5\xa1"},
      {"\xc0\xff", "\xc3\x80\xc3\xbf"},
      {"sub\\\xfc", "sub/\xc3\xbc"},
  };
  const std::size_t names_before = listing(folder).size();
  for (const auto& c : cases) {
    // A new file: created under its UTF-8 name, and found again by the typed one.
    rt::create_new_file(c.typed, 1);
    rt::put_block_to_file(1, "new");
    rt::close_file();
    EXPECT_EQ(error(), 0) << c.on_disc;
    EXPECT_EQ(read_file(folder / c.on_disc), "new") << c.on_disc;
    EXPECT_EQ(rt::file_exists(c.typed), rt::true_value) << c.on_disc;

    // A file that another program named in UTF-8, reached by the typed name.
    write_file(folder / (c.on_disc + "_old"), "old");
    EXPECT_EQ(rt::file_exists(c.typed + "_old"), rt::true_value) << c.on_disc;
    rt::open_existing_file(c.typed + "_old", 1);
    rt::program_string content(3, ' ');
    rt::get_string_from_file(1, content);
    rt::close_file();
    EXPECT_EQ(content, "old") << c.on_disc;
    EXPECT_EQ(error(), 0) << c.on_disc;
  }
  // Each case adds exactly two names, the new file and the _old one; a name spelt any other way
  // would add more.
  EXPECT_EQ(listing(folder).size(), names_before + 2 * std::size(cases)) << "a name was spelt otherwise";
}

TEST_F(files_test, a_running_program_opens_to_be_read) {
  // The test's own executable, running now; an open for writing would fail while it runs, so
  // open_file must still give a file that can be read.
  const fs::path executable = fs::read_symlink("/proc/self/exe");
  fixture.run.files.directory = executable.parent_path().string();
  const std::string name = executable.filename().string();
  for (const auto& open : {rt::open_existing_file, rt::open_file}) {
    open(name, 1);
    ASSERT_EQ(error(), 0);
    EXPECT_EQ(rt::file_length(1), std::int64_t(fs::file_size(executable)));
    rt::program_string magic(4, ' ');
    rt::get_string_from_file(1, magic);
    // The first four bytes of an ELF executable.
    EXPECT_EQ(magic, "\x7f" "ELF");
    rt::close_file();
    EXPECT_EQ(error(), 0);
  }
}

TEST_F(files_test, a_pipe_without_a_writer_opens_at_once_and_reads_as_empty) {
  // The ordinary user may only read the one pipe and only write the other; root could
  // open either for reading and writing, which never waits.
  ASSERT_EQ(mkfifo((folder / "readable").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((folder / "writable").c_str(), 0600), 0);
  // "readable" allows only reading to its owner and others, "writable" only writing.
  fs::permissions(folder / "readable", fs::perms::owner_read | fs::perms::others_read);
  fs::permissions(folder / "writable", fs::perms::owner_write | fs::perms::others_write);
  open_to_others(folder);

  const auto report = test_support::run_in_child([&] {
    become_nobody();
    // An open that waits would hold the child for ever; the alarm ends it, and the test
    // fails on its missing report instead.
    alarm(120);
    std::vector<int> seen;
    auto record = [&] { seen.push_back(rt::active_run().signals.error_code.exchange(0)); };
    for (const auto& open : {rt::open_existing_file, rt::open_file}) {
      open("readable", 1);
      record();
      seen.push_back(int(rt::file_length(1)));
      // Only the O_NONBLOCK bit of the descriptor's flags is kept.
      seen.push_back(fcntl(rt::active_run().files.descriptors[1], F_GETFL) & O_NONBLOCK);
      rt::program_string nothing;
      rt::get_string_from_file(1, nothing);
      rt::close_file();
      record();
      open("writable", 1);
      record();
    }
    return seen;
  });
  if (!report.skipped.empty()) GTEST_SKIP() << report.skipped;
  // Opened, 0 bytes long, waiting again once open, read and closed; the pipe that may only
  // be written has no reader: 68.
  const std::vector<int> each_open = {0, 0, 0, 0, 68};
  std::vector<int> expected = each_open;
  expected.insert(expected.end(), each_open.begin(), each_open.end());
  EXPECT_EQ(report.values, expected);
}

TEST_F(files_test, a_write_past_the_file_size_limit_is_error_75_and_the_run_goes_on) {
  const auto report = test_support::run_in_child([&] {
    // Set before the limit is lowered: a write past RLIMIT_FSIZE otherwise raises SIGXFSZ, whose
    // default action ends the process.
    rt::platform::fail_writes_past_the_file_size_limit();
    // Soft and hard limit are both 4096 bytes.
    const rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) throw "setting the file-size limit is not allowed here"s;
    std::vector<int> seen;
    auto record = [&] { seen.push_back(rt::active_run().signals.error_code.exchange(0)); };
    rt::create_new_file("full.bin", 1);
    rt::put_block_to_file(1, std::string(4096, '1'));
    record();
    rt::put_block_to_file(1, "0");
    record();
    rt::create_new_file("over.bin", 2);
    rt::put_block_to_file(2, std::string(10'000, '0'));
    record();
    rt::close_file();
    record();
    return seen;
  });
  if (!report.skipped.empty()) GTEST_SKIP() << report.skipped;
  // Up to the limit, one byte past it, a block across it, the closes after the failures.
  EXPECT_EQ(report.values, (std::vector<int>{0, 75, 75, 0}));
  EXPECT_EQ(read_file(folder / "full.bin").size(), 4096u);
  // The block of 10000 bytes stopped at the limit, leaving 4096 bytes, as many as the exact fit in
  // full.bin.
  EXPECT_EQ(read_file(folder / "over.bin").size(), 4096u);
}

TEST_F(files_test, a_failed_close_is_error_75_after_a_write_and_silent_after_reading) {
  // A close that fails as a network file system's may, reporting a delayed write error.
  fixture.run.files.close_descriptor = [](int descriptor) {
    // The descriptor is really closed before the failure is reported, so none is left open.
    close(descriptor);
    errno = EIO;
    return -1;
  };
  struct close_case {
    const char* what;
    std::function<void()> use;
    std::function<void()> close;
    int expected_error;
  };
  const auto close_one = [] { rt::close_file(1); };
  const auto close_all = [] { rt::close_file(); };
  const auto written = [](std::string_view name) {
    return [name] {
      rt::create_new_file(name, 1);
      rt::put_block_to_file(1, "01");
    };
  };
  const auto read = [] {
    rt::open_existing_file("plain.txt", 1);
    rt::program_string content(4, ' ');
    rt::get_string_from_file(1, content);
  };
  // A close after a write reports 75, by number or with every file closed; reading alone, an empty
  // write, and a write that already failed on /dev/full report nothing.
  const close_case cases[] = {
      {"written, closed by its number", written("a.bin"), close_one, 75},
      {"written, every file closed", written("b.bin"), close_all, 75},
      {"written beside a file read", [&] { read(); rt::create_new_file("c.bin", 2); rt::put_block_to_file(2, "1"); },
       close_all, 75},
      {"only read", read, close_one, 0},
      {"only read, every file closed", read, close_all, 0},
      {"created, an empty block written", [] { rt::create_new_file("d.bin", 1); rt::put_block_to_file(1, ""); },
       close_one, 0},
      // The failed write was the file's report: the close adds none.
      {"a write that failed", [] { rt::open_existing_file("/dev/full", 1); rt::put_block_to_file(1, "0"); },
       close_all, 0},
  };
  for (const auto& c : cases) {
    c.use();
    // Clears what the use left, so only the close's own error is measured; the failed write to
    // /dev/full is cleared here.
    clear_error();
    c.close();
    EXPECT_EQ(error(), c.expected_error) << c.what;
    EXPECT_EQ(fixture.run.files.open_count(), 0) << c.what;
    clear_error();
    rt::close_file();
  }
  // The data reached the file even though its close reported a failure.
  EXPECT_EQ(read_file(folder / "a.bin"), "01");
  EXPECT_EQ(read_file(folder / "plain.txt"), "0101");
}

}  // namespace
