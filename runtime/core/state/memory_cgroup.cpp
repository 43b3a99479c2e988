#include "memory_cgroup.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t unlimited = std::numeric_limits<std::int64_t>::max();

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

bool lists(std::string_view comma_list, std::string_view item) {
  const auto items = split(comma_list, ',');
  return std::find(items.begin(), items.end(), item) != items.end();
}

// A count of bytes alone in its text, a line end allowed; nothing for anything else
// (v2's "max" among it).
std::optional<std::int64_t> byte_count(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

std::optional<std::int64_t> byte_count_in(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  if (!(in >> text.rdbuf())) return std::nullopt;
  return byte_count(text.view());
}

// One counter of a memory.stat file, whose lines are "name value".
std::optional<std::int64_t> stat_value(const fs::path& stat, std::string_view name) {
  std::ifstream in(stat);
  for (std::string line; std::getline(in, line);) {
    const std::string_view text(line);
    if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == ' ') {
      return byte_count(text.substr(name.size() + 1));
    }
  }
  return std::nullopt;
}

// The room below one group's limit: the limit less what the group holds and cannot give
// back at once.
std::int64_t room_below(std::int64_t limit, std::optional<std::int64_t> usage,
                        std::optional<std::int64_t> reclaimable) {
  if (limit == unlimited || !usage) return unlimited;
  const std::int64_t held = std::max<std::int64_t>(*usage - reclaimable.value_or(0), 0);
  return std::max<std::int64_t>(limit - held, 0);
}

std::int64_t v2_group_room(const fs::path& group) {
  return room_below(byte_count_in(group / "memory.max").value_or(unlimited), byte_count_in(group / "memory.current"),
                    stat_value(group / "memory.stat", "inactive_file"));
}

// A v1 group states its own limit and, in its statistics, the least limit of its
// ancestors and itself, which is the one left when a container's mount hides the
// ancestors. No limit is a number too, close to 2^63, and leaves room to match.
std::int64_t v1_group_room(const fs::path& group) {
  const fs::path stat = group / "memory.stat";
  const std::int64_t limit = std::min(byte_count_in(group / "memory.limit_in_bytes").value_or(unlimited),
                                      stat_value(stat, "hierarchical_memory_limit").value_or(unlimited));
  return room_below(limit, byte_count_in(group / "memory.usage_in_bytes"), stat_value(stat, "total_inactive_file"));
}

// A mounted file system, from a line of /proc/self/mountinfo.
struct mount {
  std::string root;   // the folder of the file system that shows at `point`, "/" for all of it
  std::string point;  // where it is mounted
  std::string type;
  std::string super_options;  // a comma list
};

// Mountinfo writes a blank, tab, line end or backslash of a path as "\" and three octal
// digits ("\040").
std::string unescaped(std::string_view field) {
  const auto octal = [&](std::size_t at) { return field[at] >= '0' && field[at] <= '7'; };
  std::string text;
  for (std::size_t at = 0; at < field.size(); ++at) {
    if (field[at] == '\\' && at + 3 < field.size() && octal(at + 1) && octal(at + 2) && octal(at + 3)) {
      text += char((field[at + 1] - '0') * 64 + (field[at + 2] - '0') * 8 + (field[at + 3] - '0'));
      at += 3;
    } else {
      text += field[at];
    }
  }
  return text;
}

std::vector<mount> mounts(const fs::path& root) {
  std::vector<mount> found;
  std::ifstream in(root / "proc/self/mountinfo");
  for (std::string line; std::getline(in, line);) {
    // Six fields, then optional ones up to a lone "-", then the type, the source and the
    // super options.
    const auto fields = split(line, ' ');
    const auto separator = std::find(fields.begin() + std::min<std::size_t>(6, fields.size()), fields.end(), "-");
    if (fields.end() - separator < 4) continue;
    found.push_back({unescaped(fields[3]), unescaped(fields[4]), std::string(separator[1]), std::string(separator[3])});
  }
  return found;
}

// A hierarchy of groups that may hold the process's memory group.
struct hierarchy {
  // Whether a line "id:controllers:path" of /proc/self/cgroup names the process's group in it.
  bool (*names_group)(std::string_view id, std::string_view controllers);
  bool (*is_its_mount)(const mount& mounted);
  std::int64_t (*group_room)(const fs::path& group);
};

constexpr hierarchy hierarchies[] = {
    {[](std::string_view id, std::string_view controllers) { return id == "0" && controllers.empty(); },
     [](const mount& mounted) { return mounted.type == "cgroup2"; }, v2_group_room},
    {[](std::string_view, std::string_view controllers) { return lists(controllers, "memory"); },
     [](const mount& mounted) { return mounted.type == "cgroup" && lists(mounted.super_options, "memory"); },
     v1_group_room},
};

std::optional<std::string> group_path(const fs::path& root, const hierarchy& groups) {
  std::ifstream in(root / "proc/self/cgroup");
  for (std::string line; std::getline(in, line);) {
    const auto parts = split(line, ':');
    if (parts.size() >= 3 && groups.names_group(parts[0], parts[1])) {
      return line.substr(parts[0].size() + parts[1].size() + 2);  // a path may hold ':'
    }
  }
  return std::nullopt;
}

// The folders from the mount's root down to the group, as a path below the mount's
// point; nothing when the mount does not show the group. Inside a container the mount's
// root may be the container's own group.
std::optional<fs::path> path_below_mount(std::string_view group, std::string_view mount_root) {
  if (mount_root == "/") mount_root = "";
  if (!group.starts_with(mount_root) || (group.size() > mount_root.size() && group[mount_root.size()] != '/')) {
    return std::nullopt;
  }
  fs::path below = fs::path(group.substr(mount_root.size())).relative_path();
  // A group above the root of the process's cgroup namespace shows as "/../..".
  if (std::find(below.begin(), below.end(), "..") != below.end()) return std::nullopt;
  return below;
}

std::int64_t room_in(const fs::path& root, const hierarchy& groups) {
  const auto group = group_path(root, groups);
  if (!group) return unlimited;
  for (const mount& mounted : mounts(root)) {
    if (!groups.is_its_mount(mounted)) continue;
    const auto below = path_below_mount(*group, mounted.root);
    if (!below) continue;
    fs::path folder = root / fs::path(mounted.point).relative_path();
    std::int64_t room = groups.group_room(folder);
    for (const fs::path& name : *below) room = std::min(room, groups.group_room(folder /= name));
    return room;
  }
  return unlimited;
}

}  // namespace

std::int64_t memory_cgroup_room(const fs::path& root) {
  std::int64_t room = unlimited;
  for (const hierarchy& groups : hierarchies) room = std::min(room, room_in(root, groups));
  return room;
}

}  // namespace rt
