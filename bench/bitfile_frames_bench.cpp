// What the window shows of the byte display while a pass runs: bitfile on the real clock
// with the real housekeeping thread and frame ring, the main thread's part played by a
// loop that takes each new frame as a redraw would and reads rows 12 to 16 from its pixels.
// Counts the frames of the pass and those that show one byte's display: the labels, and a
// number and values that belong to the same byte of the input.
//
// BITFILE_FRAMES_MIB sets the input size (default 128); a pass should last 20 frames.

#include <benchmark/benchmark.h>

#include <bitset>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "bitfile/bitfile_program.hpp"
#include "runtime/desktop/frames.hpp"
#include "runtime/desktop/housekeeping.hpp"
#include "runtime/harness/headless_run.hpp"
#include "tests/support/temporary_folder.hpp"
#include "tests/window/screen_image.hpp"

namespace {

using test_support::temporary_folder;

// A host on the real clock that records the end of the process.
struct bench_host final : rt::host {
  rt::real_clock real;
  rt::harness::recorded_boxes recorded;
  std::atomic<bool> ended{false};
  rt::runtime_clock& clock() override { return real; }
  rt::message_boxes& boxes() override { return recorded; }
  void end_process_now() override { ended.store(true); }
};

std::string random_input(std::size_t bytes, bool bit_text) {
  std::mt19937_64 generator(2024);
  std::string input(bytes, '\0');
  for (char& byte : input) byte = bit_text ? char('0' + (generator() & 1)) : char(generator());
  return input;
}

window_tests::screen_image image_of(const rt::frame& frame) {
  window_tests::screen_image image{frame.width, frame.height, {}};
  image.rgb.reserve(frame.pixels.size());
  for (std::uint32_t pixel : frame.pixels) image.rgb.push_back(pixel & 0xFFFFFF);
  return image;
}

std::string row_of(const window_tests::screen_image& image, int row) { return window_tests::cells_text(image, row, 1, 80); }

bool starts_with(const std::string& text, std::string_view start) { return text.compare(0, start.size(), start) == 0; }

// Whether rows 12, 14 and 16 show the display of one byte (mode A) or group (mode B).
bool shows_one_display(const window_tests::screen_image& image, char mode, const std::string& input) {
  const std::string number_row = row_of(image, 12), value_row = row_of(image, 14), last_row = row_of(image, 16);
  if (!starts_with(number_row, "  Byte Number:")) return false;
  const long number = number_row.size() > 15 && number_row[15] != ' ' ? std::strtol(number_row.c_str() + 15, nullptr, 10) : 0;
  if (mode == 'A') {
    if (number < 1 || std::size_t(number) > input.size()) return false;
    const auto byte = std::uint8_t(input[std::size_t(number) - 1]);
    char hex_row[32];
    std::snprintf(hex_row, sizeof hex_row, "    Hex Value: %02X", byte);
    return starts_with(value_row, std::string("Decimal Value: ") + std::to_string(byte) + "   ") &&
           starts_with(last_row, hex_row);
  }
  const std::size_t first = 8 * std::size_t(number);
  if (first + 8 > input.size()) return false;
  const std::string group = input.substr(first, 8);
  return starts_with(value_row, " Binary Value: " + group) &&
         starts_with(last_row, "Decimal Value: " + std::to_string(std::bitset<8>(group).to_ulong()) + "   ");
}

void frames_of_a_pass(benchmark::State& state, char mode) {
  const char* size_text = std::getenv("BITFILE_FRAMES_MIB");
  const std::size_t input_bytes = std::size_t(size_text ? std::atoi(size_text) : 128) << 20;
  const temporary_folder folder;
  const std::string input = random_input(input_bytes, mode == 'B');
  std::ofstream(folder.path() / "in", std::ios::binary) << input;

  for (auto _ : state) {
    rt::run_state run;
    bench_host host;
    run.host = &host;
    run.files.directory = folder.path().string();
    rt::set_active_run(&run);
    run.signals.stop_mask.fetch_or(rt::timer_thread_stopped);  // no timer thread here
    rt::frame_ring ring;
    rt::housekeeping keeper(run, ring);
    bitfile::bitfile_program program;
    std::thread program_thread = rt::start_program_thread(run, [&program] { program.main_module(); });
    std::thread housekeeping_thread = rt::start_housekeeping_thread(keeper, host.real);
    for (char key : std::string(1, mode) + "in\rout\r") {
      rt::deliver_key(run, *rt::key_from_character(std::uint8_t(key), {}));
    }

    int pass_frames = 0, one_display = 0;
    bool pass_seen = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const int slot = ring.newest_for_redraw();
      if (slot < 0 || ring.is_drawn(slot)) continue;
      const window_tests::screen_image image = image_of(ring.frame_at(slot));
      ring.mark_drawn(slot);
      const bool in_pass = row_of(image, 12) != std::string(80, ' ');
      if (!in_pass) {
        if (pass_seen) break;  // the main menu is back
        continue;
      }
      pass_seen = true;
      ++pass_frames;
      one_display += shows_one_display(image, mode, input);
    }
    rt::press_close_button(run);
    housekeeping_thread.join();
    program_thread.join();
    rt::set_active_run(nullptr);
    state.counters["frames"] = pass_frames;
    state.counters["one_byte_frames"] = one_display;
    state.counters["share_percent"] = pass_frames == 0 ? 0 : 100.0 * one_display / pass_frames;
  }
}

BENCHMARK_CAPTURE(frames_of_a_pass, mode_a, 'A')->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(frames_of_a_pass, mode_b, 'B')->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
