// bitfile in a window under Xvfb, as its user meets a long mode-A pass on cold memory: how
// soon the close button, Ctrl+Break and Pause act once the pass has begun, and how long a
// pass takes beside basenc's encoding of the same file, both cold.
//
//   bitfile_window_events [rounds] [event MiB] [pace MiB]   (default: 3 512 128)
//
// BITFILE_UNDER_TEST=<executable> times another build of bitfile than this one's.
//
// Every run waits 5 s before the Enter on the new name, so that the memory freed by the
// run before has gone back to the host. Each event is sent 0.3 s after that Enter:
// - close button, Ctrl+Break: seconds until the process has ended, its exit code and the
//   output's size (it must be 0);
// - Pause: seconds until the process uses under 10 % of a core (over 100 ms), its use in
//   the second that follows, and whether Enter then resumes the pass to its whole output.
// The pace: seconds from that Enter until the output is whole, against basenc writing the
// same output to a file.

#include <dirent.h>
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "tests/support/temporary_folder.hpp"
#include "tests/window/screen_image.hpp"
#include "tests/window/x_session.hpp"

namespace {

using namespace std::chrono_literals;
using namespace window_tests;
using clock_type = std::chrono::steady_clock;

constexpr auto cold_pause = 5s;
constexpr auto into_the_pass = 300ms;
constexpr auto patience = 60s;

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

// The CPU time that each thread of a process has used so far, in seconds, by thread id.
std::map<std::string, double> thread_cpu_seconds(int process) {
  const std::string tasks = "/proc/" + std::to_string(process) + "/task";
  std::map<std::string, double> seconds;
  DIR* folder = opendir(tasks.c_str());
  if (folder == nullptr) return seconds;
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
    double nanoseconds = 0;
    if (schedstat >> nanoseconds) seconds[entry->d_name] = nanoseconds / 1e9;
  }
  closedir(folder);
  return seconds;
}

// The CPU time used between two readings: threads that ended in between are left out,
// threads that began count whole.
double cpu_used(const std::map<std::string, double>& before, const std::map<std::string, double>& after) {
  double used = 0;
  for (const auto& [thread, seconds] : after) {
    const auto earlier = before.find(thread);
    used += seconds - (earlier == before.end() ? 0 : earlier->second);
  }
  return used;
}

std::filesystem::path bitfile() {
  const char* other = std::getenv("BITFILE_UNDER_TEST");
  return other != nullptr ? other : BITFILE_EXECUTABLE;
}

std::uintmax_t size_of(const std::filesystem::path& file) {
  std::error_code ignored;
  const std::uintmax_t size = std::filesystem::file_size(file, ignored);
  return size == std::uintmax_t(-1) ? 0 : size;
}

// One run of bitfile with `input` linked into its folder, brought to the Enter on the new
// name of a mode-A pass; begin_pass() waits out the cold pause and presses it.
class pass_run {
 public:
  pass_run(x_session& session, const std::filesystem::path& input) : session_(session), run_(session, bitfile()) {
    std::filesystem::create_symlink(input, run_.folder() / "in.dat");
    wait_for({{3, 1, "<A>", 14, 0}});
    press({"a"});
    wait_for({{6, 1, "EXISTING FileName", 2, 0}});
    session_.type_text(run_.window(), "in.dat");
    press({"Return"});
    wait_for({{9, 1, "NEW FileName", 2, 0}});
    session_.type_text(run_.window(), "out.txt");
  }

  clock_type::time_point begin_pass() {
    std::this_thread::sleep_for(cold_pause);
    press({"Return"});
    return clock_type::now();
  }
  void press(const std::vector<std::string>& keys) { session_.press_keys(run_.window(), keys); }
  std::uintmax_t output_size() const { return size_of(run_.folder() / "out.txt"); }
  copied_program_run& run() { return run_; }

  // Seconds until the process has ended, polled every 2 ms, and its exit code.
  std::pair<double, std::optional<int>> time_to_end(clock_type::time_point since) {
    const auto deadline = clock_type::now() + patience;
    while (run_.process().running() && clock_type::now() < deadline) std::this_thread::sleep_for(2ms);
    const double seconds = seconds_since(since);
    return {seconds, run_.process().wait_exit(0ms)};
  }

 private:
  void wait_for(const std::vector<expected_cells>& cells) {
    const std::string differences = differences_after_waiting(session_, run_.window(), run_.scratch_file(), cells, patience);
    if (!differences.empty()) throw std::runtime_error("unexpected screen: " + differences);
  }

  x_session& session_;
  copied_program_run run_;
};

void close_or_break(x_session& session, const std::filesystem::path& input, bool by_close_button) {
  pass_run run(session, input);
  run.begin_pass();
  std::this_thread::sleep_for(into_the_pass);
  const auto sent = clock_type::now();
  if (by_close_button) {
    session.send_close_request(run.run().window());
  } else {
    run.press({"ctrl+Break"});
  }
  const auto [seconds, exit_code] = run.time_to_end(sent);
  std::printf("  %-13s ended after %.3f s, exit code %s, output %ju bytes\n", by_close_button ? "close button" : "Ctrl+Break",
              seconds, exit_code ? std::to_string(*exit_code).c_str() : "none", run.output_size());
}

void pause_and_resume(x_session& session, const std::filesystem::path& input, std::uintmax_t whole_output) {
  pass_run run(session, input);
  run.begin_pass();
  std::this_thread::sleep_for(into_the_pass);
  const int process = run.run().process().id();
  const auto sent = clock_type::now();
  run.press({"Pause"});
  // The first 100 ms window that starts after the key with under 10 ms of CPU time.
  std::optional<double> held_after;
  auto window_start_cpu = thread_cpu_seconds(process);
  auto window_start = clock_type::now();
  while (!held_after && seconds_since(sent) < 30) {
    std::this_thread::sleep_for(10ms);
    if (clock_type::now() - window_start < 100ms) continue;
    if (cpu_used(window_start_cpu, thread_cpu_seconds(process)) < 0.010) {
      held_after = std::chrono::duration<double>(window_start - sent).count();
    } else {
      window_start_cpu = thread_cpu_seconds(process);
      window_start = clock_type::now();
    }
  }
  const auto cpu_before = thread_cpu_seconds(process);
  std::this_thread::sleep_for(1s);
  const double paused_share = cpu_used(cpu_before, thread_cpu_seconds(process));
  const std::uintmax_t paused_output = run.output_size();
  run.press({"Return"});
  const auto resumed = clock_type::now();
  while (run.output_size() < whole_output && seconds_since(resumed) < 120) std::this_thread::sleep_for(5ms);
  std::printf("  %-13s held after %s s, then %.1f %% of a core for 1 s, output %ju while paused; resumed to %ju of %ju bytes\n",
              "Pause", held_after ? std::to_string(*held_after).substr(0, 5).c_str() : "never", 100 * paused_share, paused_output,
              run.output_size(), whole_output);
  session.send_close_request(run.run().window());
  run.time_to_end(clock_type::now());
}

double bitfile_pace(x_session& session, const std::filesystem::path& input, std::uintmax_t whole_output) {
  pass_run run(session, input);
  const auto start = run.begin_pass();
  while (run.output_size() < whole_output && seconds_since(start) < 120) std::this_thread::sleep_for(2ms);
  const double seconds = seconds_since(start);
  session.send_close_request(run.run().window());
  run.time_to_end(clock_type::now());
  return seconds;
}

double basenc_pace(const std::filesystem::path& input, const std::filesystem::path& output) {
  std::filesystem::remove(output);
  std::this_thread::sleep_for(cold_pause);
  const std::string command = "basenc --base2msbf -w0 '" + input.string() + "' > '" + output.string() + "'";
  const auto start = clock_type::now();
  if (std::system(command.c_str()) != 0) throw std::runtime_error("basenc failed");
  const double seconds = seconds_since(start);
  std::filesystem::remove(output);
  return seconds;
}

std::filesystem::path random_file(const test_support::temporary_folder& folder, const char* name, std::size_t bytes) {
  std::mt19937_64 generator(2024);
  std::string data(bytes, '\0');
  for (std::size_t at = 0; at + 8 <= bytes; at += 8) {
    const std::uint64_t word = generator();
    std::memcpy(data.data() + at, &word, 8);
  }
  test_support::write_file(folder / name, data);
  return folder / name;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  const std::size_t event_mib = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 512;
  const std::size_t pace_mib = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 128;
  test_support::temporary_folder inputs;
  const auto event_input = random_file(inputs, "events.dat", event_mib << 20);
  const auto pace_input = random_file(inputs, "pace.dat", pace_mib << 20);
  x_session session;
  for (int round = 1; round <= rounds; ++round) {
    std::printf("round %d: events 0.3 s into a cold mode-A pass of %zu MiB\n", round, event_mib);
    close_or_break(session, event_input, true);
    close_or_break(session, event_input, false);
    pause_and_resume(session, event_input, 8 * (event_mib << 20));
    const double bitfile = bitfile_pace(session, pace_input, 8 * (pace_mib << 20));
    const double basenc = basenc_pace(pace_input, inputs / "basenc.out");
    std::printf("  pace of a cold mode-A pass of %zu MiB: bitfile %.3f s, basenc %.3f s, ratio %.2f\n", pace_mib, bitfile,
                basenc, bitfile / basenc);
    std::fflush(stdout);
  }
}
