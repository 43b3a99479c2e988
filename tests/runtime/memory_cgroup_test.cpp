/*
 * Checks memory_cgroup_room against small copies of /proc and /sys files written under a temporary
 * root. Each case lays out the process's cgroup list, its mountinfo, and the limit, usage and
 * statistics files of its groups, then names the room it expects. The cases cover the unified (v2)
 * and split (v1) hierarchies, mounts away from /sys/fs/cgroup, mounts whose root is the
 * container's own group, and files that are missing or garbled. The expected room is the least,
 * over the process's group and the ancestors visible under the mount, of limit less usage, or
 * no_limit where no group applies.
 */
#include "runtime/core/state/memory_cgroup.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/case_name.hpp"
#include "tests/support/temporary_folder.hpp"

namespace {

using test_support::PrintTo;

constexpr std::int64_t mebibyte = std::int64_t(1) << 20;
constexpr std::int64_t gibibyte = 1024 * mebibyte;
// The room expected when no readable group sets a limit, whether files are missing, garbled or say
// max.
constexpr std::int64_t no_limit = std::numeric_limits<std::int64_t>::max();
// What a v1 group without a limit of its own states as its limit.
constexpr std::int64_t v1_unlimited = 9223372036854771712;

// Cgroup files hold a decimal count followed by a newline, so bytes(1024) gives "1024\n".
std::string bytes(std::int64_t count) { return std::to_string(count) + "\n"; }

// One file of a fixture tree, written below the temporary root that stands for /.
struct fixture_file {
  std::string path;  // below the root of /proc and /sys
  std::string text;
};

// A named tree of files, and what memory_cgroup_room should answer for it.
struct cgroup_case {
  const char* name;
  std::vector<fixture_file> files;
  std::int64_t room;
};

// A mountinfo line: mount id, parent id, device, root within the filesystem, mount point and
// options, then " - ", the filesystem type, source and super options.
const std::string root_file_system = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
// The unified hierarchy mounted whole at its usual place, so a group path from /proc/self/cgroup
// maps straight below /sys/fs/cgroup.
const std::string v2_mount =
    root_file_system + "25 22 0:22 / /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 rw,nsdelegate\n";
// The v1 layout: a tmpfs at /sys/fs/cgroup with one mount per controller set, so the lookup must
// pass over the cpu,cpuacct hierarchy to reach the memory one.
const std::string v1_mounts = root_file_system +
                              "31 22 0:28 / /sys/fs/cgroup rw - tmpfs tmpfs rw,mode=755\n"
                              "32 31 0:29 / /sys/fs/cgroup/cpu,cpuacct rw shared:9 - cgroup cgroup rw,cpu,cpuacct\n"
                              "35 31 0:32 / /sys/fs/cgroup/memory rw shared:12 - cgroup cgroup rw,memory\n";

// In the first case the scope's 1 GiB limit, less 300 MiB of usage, less 200 MiB of inactive file
// cache from memory.stat, leaves 924 MiB, and app.slice's max sets nothing. In the v1 hierarchical
// case, the mount root is the group itself, so hierarchical_memory_limit of 512 MiB less 100 MiB
// of usage gives 412 MiB. A group whose usage is missing or unreadable, or whose limit is not a
// plain non-negative count, drops out instead of failing the lookup.
const cgroup_case cgroup_cases[] = {
    {"v2_single_group_whose_inactive_file_cache_counts_as_room",
     {{"proc/self/cgroup", "0::/app.slice/run.scope\n"},
      {"proc/self/mountinfo", v2_mount},
      {"sys/fs/cgroup/app.slice/memory.max", "max\n"},
      {"sys/fs/cgroup/app.slice/memory.current", bytes(300 * mebibyte)},
      {"sys/fs/cgroup/app.slice/run.scope/memory.max", bytes(gibibyte)},
      {"sys/fs/cgroup/app.slice/run.scope/memory.current", bytes(300 * mebibyte)},
      {"sys/fs/cgroup/app.slice/run.scope/memory.stat", "anon 100\nactive_file 7\ninactive_file 209715200\n"}},
     gibibyte - 100 * mebibyte},
    {"v2_ancestor_tighter_than_the_group",
     {{"proc/self/cgroup", "0::/app.slice/run.scope\n"},
      {"proc/self/mountinfo", v2_mount},
      {"sys/fs/cgroup/app.slice/memory.max", bytes(2 * gibibyte)},
      {"sys/fs/cgroup/app.slice/memory.current", bytes(1536 * mebibyte)},
      {"sys/fs/cgroup/app.slice/run.scope/memory.max", bytes(4 * gibibyte)},
      {"sys/fs/cgroup/app.slice/run.scope/memory.current", bytes(gibibyte)}},
     512 * mebibyte},
    {"v2_max_everywhere",
     {{"proc/self/cgroup", "0::/app.slice/run.scope\n"},
      {"proc/self/mountinfo", v2_mount},
      {"sys/fs/cgroup/memory.max", "max\n"},
      {"sys/fs/cgroup/memory.current", bytes(gibibyte)},
      {"sys/fs/cgroup/app.slice/memory.max", "max\n"},
      {"sys/fs/cgroup/app.slice/memory.current", bytes(gibibyte)},
      {"sys/fs/cgroup/app.slice/run.scope/memory.max", "max\n"},
      {"sys/fs/cgroup/app.slice/run.scope/memory.current", bytes(gibibyte)}},
     no_limit},
    // The usual place holds a tighter group that is not the process's.
    {"v2_mounted_elsewhere_at_a_path_with_a_blank",
     {{"proc/self/cgroup", "0::/app\n"},
      {"proc/self/mountinfo", root_file_system + "40 22 0:40 / /run/cgroup\\040two rw - cgroup2 none rw\n"},
      {"run/cgroup two/app/memory.max", bytes(gibibyte)},
      {"run/cgroup two/app/memory.current", bytes(gibibyte / 4)},
      {"sys/fs/cgroup/app/memory.max", bytes(mebibyte)},
      {"sys/fs/cgroup/app/memory.current", "0\n"}},
     3 * gibibyte / 4},
    // The mount shows the container's group as its root; the group path counts from the
    // host's root.
    {"v2_container_whose_mount_root_is_its_group",
     {{"proc/self/cgroup", "0::/docker/abc/app\n"},
      {"proc/self/mountinfo", root_file_system + "25 22 0:22 /docker/abc /sys/fs/cgroup ro - cgroup2 cgroup rw\n"},
      {"sys/fs/cgroup/memory.max", bytes(gibibyte)},
      {"sys/fs/cgroup/memory.current", bytes(100 * mebibyte)},
      {"sys/fs/cgroup/app/memory.max", bytes(512 * mebibyte)},
      {"sys/fs/cgroup/app/memory.current", bytes(100 * mebibyte)}},
     412 * mebibyte},
    {"v1_limit_less_usage_less_inactive_file_cache",
     {{"proc/self/cgroup", "5:cpu,cpuacct:/user.slice\n4:memory:/user.slice\n0::/user.slice\n"},
      {"proc/self/mountinfo", v1_mounts},
      {"sys/fs/cgroup/memory/memory.limit_in_bytes", bytes(v1_unlimited)},
      {"sys/fs/cgroup/memory/memory.usage_in_bytes", bytes(5 * gibibyte)},
      {"sys/fs/cgroup/memory/user.slice/memory.limit_in_bytes", bytes(2 * gibibyte)},
      {"sys/fs/cgroup/memory/user.slice/memory.usage_in_bytes", bytes(500 * mebibyte)},
      {"sys/fs/cgroup/memory/user.slice/memory.stat", "cache 1\nrss 2\ntotal_inactive_file 104857600\n"}},
     2 * gibibyte - 400 * mebibyte},
    // A container's mount hides the ancestor that sets the limit.
    {"v1_only_the_hierarchical_limit",
     {{"proc/self/cgroup", "7:cpu,memory:/docker/abc\n"},
      {"proc/self/mountinfo",
       root_file_system + "35 22 0:32 /docker/abc /sys/fs/cgroup/memory rw - cgroup cgroup rw,cpu,memory\n"},
      {"sys/fs/cgroup/memory/memory.limit_in_bytes", bytes(v1_unlimited)},
      {"sys/fs/cgroup/memory/memory.usage_in_bytes", bytes(100 * mebibyte)},
      {"sys/fs/cgroup/memory/memory.stat", "rss 1\nhierarchical_memory_limit 536870912\n"}},
     412 * mebibyte},
    {"v1_unlimited_value",
     {{"proc/self/cgroup", "4:memory:/user.slice\n"},
      {"proc/self/mountinfo", v1_mounts},
      {"sys/fs/cgroup/memory/user.slice/memory.limit_in_bytes", bytes(v1_unlimited)},
      {"sys/fs/cgroup/memory/user.slice/memory.usage_in_bytes", bytes(100 * mebibyte)},
      {"sys/fs/cgroup/memory/user.slice/memory.stat", "hierarchical_memory_limit 9223372036854771712\n"}},
     v1_unlimited - 100 * mebibyte},
    {"no_cgroup_file", {{"proc/self/mountinfo", v2_mount}}, no_limit},
    // The group's usage is missing: only the ancestor's limit stands.
    {"missing_usage_of_a_group",
     {{"proc/self/cgroup", "0::/app.slice/run.scope\n"},
      {"proc/self/mountinfo", v2_mount},
      {"sys/fs/cgroup/app.slice/memory.max", bytes(2 * gibibyte)},
      {"sys/fs/cgroup/app.slice/memory.current", bytes(gibibyte)},
      {"sys/fs/cgroup/app.slice/run.scope/memory.max", bytes(mebibyte)}},
     gibibyte},
    {"garbled_files",
     {{"proc/self/cgroup", "nonsense\n0::/g\n"},
      {"proc/self/mountinfo", "nonsense\n1 2 3 - cgroup2\n40 1 0:1 / /x rw - cgroup2\n" + v2_mount},
      {"sys/fs/cgroup/memory.max", "-5\n"},
      {"sys/fs/cgroup/memory.current", "0\n"},
      {"sys/fs/cgroup/g/memory.max", "1 GiB\n"},
      {"sys/fs/cgroup/g/memory.current", "0\n"}},
     no_limit},
    {"garbled_usage_and_statistics",
     {{"proc/self/cgroup", "4:memory:/g\n"},
      {"proc/self/mountinfo", v1_mounts},
      {"sys/fs/cgroup/memory/g/memory.limit_in_bytes", bytes(gibibyte)},
      {"sys/fs/cgroup/memory/g/memory.usage_in_bytes", "99999999999999999999999\n"},
      {"sys/fs/cgroup/memory/g/memory.stat", "hierarchical_memory_limit\ntotal_inactive_file x\n"}},
     no_limit},
};

// Parameterised over cgroup_cases, so each tree runs as its own named test.
class memory_cgroup_test : public ::testing::TestWithParam<cgroup_case> {};

TEST_P(memory_cgroup_test, room_is_the_least_of_the_groups_limits_less_their_usage) {
  const test_support::temporary_folder root;
  // Parent folders are made first, because the fixture paths run several levels deep below the
  // root.
  for (const fixture_file& file : GetParam().files) {
    std::filesystem::create_directories((root / file.path).parent_path());
    test_support::write_file(root / file.path, file.text);
  }
  // The root path stands in for /, so the function reads only the fixture tree and never the
  // machine's own files.
  EXPECT_EQ(rt::memory_cgroup_room(root.path()), GetParam().room);
}

// case_name names each instance after its case, so a failure shows which tree it came from.
INSTANTIATE_TEST_SUITE_P(fixture_trees, memory_cgroup_test, ::testing::ValuesIn(cgroup_cases),
                         test_support::case_name{});

}  // namespace
