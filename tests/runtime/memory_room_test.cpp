#include "runtime/core/statements/memory_room.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/run_in_child.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t mebibyte = std::int64_t(1) << 20;

std::int64_t present_size(int field) {
  std::ifstream statm("/proc/self/statm");
  std::int64_t pages = 0;
  for (int at = 0; at <= field; ++at) statm >> pages;
  return pages * sysconf(_SC_PAGESIZE);
}

// What the machine has left, as the kernel counts it.
std::int64_t machine_room() {
  std::ifstream info("/proc/meminfo");
  std::int64_t room = 0;
  for (std::string name; info >> name;) {
    std::int64_t kib = 0;
    info >> kib;
    if (name == "MemAvailable:" || name == "SwapFree:") room += kib * 1024;
    info.ignore(16, '\n');
  }
  return room;
}

// A memory group and the file that sets its limit.
struct memory_group {
  fs::path folder;
  const char* limit_file;
};

// The test's own memory group, where its hierarchy is mounted in the usual place.
std::optional<memory_group> own_memory_group() {
  std::ifstream groups("/proc/self/cgroup");
  std::optional<memory_group> unified;
  for (std::string line; std::getline(groups, line);) {
    if (const auto at = line.find(":memory:"); at != std::string::npos) {
      return memory_group{fs::path("/sys/fs/cgroup/memory") += line.substr(at + 8), "memory.limit_in_bytes"};
    }
    if (line.starts_with("0::") && fs::exists("/sys/fs/cgroup/cgroup.controllers")) {
      unified = memory_group{fs::path("/sys/fs/cgroup") += line.substr(3), "memory.max"};
    }
  }
  return unified;
}

bool write_text(const fs::path& file, const std::string& text) {
  std::ofstream out(file);
  out << text << std::flush;
  return bool(out);
}

TEST(memory_room, small_needs_fit_and_more_than_the_machine_has_does_not) {
  EXPECT_TRUE(rt::memory_can_hold(0));
  EXPECT_TRUE(rt::memory_can_hold(-5));
  EXPECT_TRUE(rt::memory_can_hold(mebibyte));
  EXPECT_FALSE(rt::memory_can_hold(machine_room() + 1024 * mebibyte));
}

// A limit of the process counts from what it holds now; under the sanitizers that is
// terabytes of reserved address space.
TEST(memory_room, a_process_limit_leaves_room_above_the_present_size_only) {
  struct limit_case {
    int resource;
    int statm_field;  // the size the limit is measured against
  };
  for (const limit_case limit : {limit_case{RLIMIT_AS, 0}, limit_case{RLIMIT_DATA, 5}}) {
    const auto report = test_support::run_in_child([&] {
      const rlimit set{rlim_t(present_size(limit.statm_field) + 64 * mebibyte), RLIM_INFINITY};
      if (setrlimit(limit.resource, &set) != 0) throw std::string("cannot set the limit");
      return std::vector<int>{rt::memory_can_hold(16 * mebibyte), rt::memory_can_hold(128 * mebibyte)};
    });
    if (!report.skipped.empty()) GTEST_SKIP() << report.skipped;
    EXPECT_EQ(report.values, (std::vector<int>{1, 0})) << "resource " << limit.resource;
  }
}

// For real, where the test may make a group of its own below its group: a limit of the
// process's memory cgroup counts, however much the machine has left.
TEST(memory_room, the_limit_of_the_memory_cgroup_counts) {
  const auto own = own_memory_group();
  if (!own) GTEST_SKIP() << "no memory cgroup at the usual mount point";
  const fs::path group = own->folder / ("memory_room_test_" + std::to_string(getpid()));
  std::error_code error;
  if (!fs::create_directory(group, error)) GTEST_SKIP() << "cannot make a memory cgroup: " << error.message();
  const bool limited = write_text(group / own->limit_file, std::to_string(256 * mebibyte));
  const auto report = test_support::run_in_child([&] {
    if (!limited) throw std::string("the memory controller does not serve a group made here");
    if (!write_text(group / "cgroup.procs", "0")) throw std::string("cannot join the memory cgroup");
    return std::vector<int>{rt::memory_can_hold(16 * mebibyte), rt::memory_can_hold(512 * mebibyte)};
  });
  EXPECT_TRUE(fs::remove(group, error)) << error.message();
  if (!report.skipped.empty()) GTEST_SKIP() << report.skipped;
  EXPECT_EQ(report.values, (std::vector<int>{1, 0}));
}

}  // namespace
