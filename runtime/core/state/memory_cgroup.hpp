#pragma once
// The room that the memory cgroups of the process leave it. In a container or a systemd
// slice the machine's own figures show the host's memory, while the kernel kills the
// process as soon as its group passes the group's limit; the limit less the usage is what
// the process can still be given.

#include <cstdint>
#include <filesystem>

namespace rt {

// The least room below the memory limits of the process's groups, cgroup v2 and v1: its
// own group and every ancestor that the mount of the hierarchy shows, each its limit less
// its usage, never below 0. The group's inactive file cache counts as room, since the
// kernel reclaims it before it fails a charge. INT64_MAX when no group sets a limit; a
// file that is missing or cannot be read sets none. /proc and /sys are read below `root`,
// so that tests can give a tree of their own.
std::int64_t memory_cgroup_room(const std::filesystem::path& root = "/");

}  // namespace rt
