#include "memory_room.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "errors.hpp"
#include "runtime/core/state/memory_cgroup.hpp"

namespace rt {

namespace {

constexpr std::int64_t unlimited = std::numeric_limits<std::int64_t>::max();

// What the machine can still give: available memory and free swap, from /proc/meminfo.
std::int64_t machine_room() {
  std::FILE* info = std::fopen("/proc/meminfo", "re");
  if (info == nullptr) return unlimited;
  std::int64_t available_kib = -1;
  std::int64_t swap_free_kib = 0;
  char line[256];
  while (std::fgets(line, sizeof line, info) != nullptr) {
    long long kib = 0;
    if (std::sscanf(line, "MemAvailable: %lld kB", &kib) == 1) available_kib = kib;
    if (std::sscanf(line, "SwapFree: %lld kB", &kib) == 1) swap_free_kib = kib;
  }
  std::fclose(info);
  if (available_kib < 0) return unlimited;  // a kernel that does not say
  return (available_kib + swap_free_kib) * 1024;
}

// The room below a limit of the process, given what it holds now; no limit when unset.
std::int64_t room_below(int resource, std::int64_t in_use) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return unlimited;
  const auto most = static_cast<std::int64_t>(std::min<rlim_t>(limit.rlim_cur, rlim_t(unlimited)));
  return std::max<std::int64_t>(most - in_use, 0);
}

// The room below the process's address-space and data limits. The limits are measured
// against the process's present size, not against zero: under the sanitizers a process
// reserves terabytes of address space before it starts.
std::int64_t process_room() {
  std::FILE* statm = std::fopen("/proc/self/statm", "re");
  if (statm == nullptr) return unlimited;
  long long size_pages = 0, resident = 0, shared = 0, text = 0, library = 0, data_pages = 0;
  const int fields = std::fscanf(statm, "%lld %lld %lld %lld %lld %lld", &size_pages, &resident, &shared,
                                 &text, &library, &data_pages);
  std::fclose(statm);
  if (fields != 6) return unlimited;
  const std::int64_t page = sysconf(_SC_PAGESIZE);
  return std::min(room_below(RLIMIT_AS, size_pages * page), room_below(RLIMIT_DATA, data_pages * page));
}

}  // namespace

bool memory_can_hold(std::int64_t bytes) {
  if (bytes <= 0) return true;
  return bytes <= std::min({machine_room(), process_room(), memory_cgroup_room()});
}

void require_memory(std::int64_t bytes) {
  if (!memory_can_hold(bytes)) out_of_memory_error();
}

}  // namespace rt
