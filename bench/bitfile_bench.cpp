// What a bitfile user waits for, run headless over 16 MiB: a mode-A and a mode-B pass,
// from the Enter of the new name to the main menu's return, byte display and file writes
// included; and the existing-file step of each mode (open, read whole, in mode B the
// check), from the Enter of its name to the new-file prompt.
//
// The inputs are BITFILE_BENCH_INPUTS/mode_a.bin and mode_b.txt when that variable names
// a folder (compare_basenc.sh hands the same files to basenc), else made here.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>

#include "bitfile/bitfile_program.hpp"
#include "runtime/harness/headless_run.hpp"
#include "tests/support/temporary_folder.hpp"

namespace {

constexpr std::size_t input_size = 16u << 20;
constexpr double megabyte = 1u << 20;

// Writes `size` pseudo-random bytes, or characters "0" and "1", in pieces.
void make_input(const std::filesystem::path& file, bool bit_text) {
  std::mt19937 generator(2024);
  std::ofstream out(file, std::ios::binary);
  std::string piece(1u << 20, '\0');
  for (std::size_t done = 0; done < input_size; done += piece.size()) {
    for (char& byte : piece) byte = bit_text ? char('0' + (generator() & 1)) : char(generator());
    out << piece;
  }
}

using test_support::temporary_folder;

// The input as "in" in a fresh folder: the given file, or one made here.
void place_input(const std::filesystem::path& folder, const char* input_name, bool bit_text) {
  const char* given = std::getenv("BITFILE_BENCH_INPUTS");
  if (given != nullptr) {
    std::filesystem::create_symlink(std::filesystem::absolute(std::filesystem::path(given) / input_name),
                                    folder / "in");
  } else {
    make_input(folder / "in", bit_text);
  }
}

// Times `timed` keys in each iteration; `between` brings the program back to where the
// timed keys are typed again.
void time_keys(benchmark::State& state, const std::filesystem::path& folder, std::string_view before,
               const std::function<std::string(int)>& timed, std::string_view between,
               const std::function<void(int)>& after_each = {}) {
  bitfile::bitfile_program program;
  rt::harness::headless_run harness([&program] { program.main_module(); }, folder);
  harness.wait_idle();
  harness.type(before);
  harness.wait_idle(std::chrono::minutes(10));

  double total_seconds = 0;
  int iteration = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    harness.type(timed(iteration));
    if (!harness.wait_idle(std::chrono::minutes(30))) state.SkipWithError("the program did not wait again");
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    state.SetIterationTime(took.count());
    total_seconds += took.count();
    if (after_each) after_each(iteration);
    ++iteration;
    harness.type(between);
    harness.wait_idle(std::chrono::minutes(10));
  }
  const auto bytes = std::filesystem::file_size(folder / "in");
  state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
  state.counters["ms_per_MiB"] = total_seconds * 1000 / (double(state.iterations()) * double(bytes) / megabyte);
}

std::string output_name(int iteration) { return "out" + std::to_string(iteration); }

void conversion_pass(benchmark::State& state, char mode, const char* input_name) {
  const temporary_folder folder;
  place_input(folder.path(), input_name, mode == 'B');
  const std::string choose_input = std::string(1, mode) + "in\r";
  time_keys(
      state, folder.path(), choose_input, [](int iteration) { return output_name(iteration) + "\r"; },
      choose_input, [&](int iteration) { std::filesystem::remove(folder.path() / output_name(iteration)); });
}

void mode_a_pass(benchmark::State& state) { conversion_pass(state, 'A', "mode_a.bin"); }
void mode_b_pass(benchmark::State& state) { conversion_pass(state, 'B', "mode_b.txt"); }

// The existing-file step: open, read whole, in mode B the check. An empty new name goes
// back to the existing-file prompt, where the name is typed again.
void existing_file_step(benchmark::State& state, char mode, const char* input_name) {
  const temporary_folder folder;
  place_input(folder.path(), input_name, mode == 'B');
  time_keys(state, folder.path(), std::string(1, mode), [](int) { return std::string("in\r"); }, "\r");
}

void mode_a_existing_file_step(benchmark::State& state) { existing_file_step(state, 'A', "mode_a.bin"); }
void mode_b_existing_file_check(benchmark::State& state) { existing_file_step(state, 'B', "mode_b.txt"); }

// One iteration each: a user's pass runs in a process whose memory no earlier pass has
// touched; compare_basenc.sh runs each in a fresh process.
BENCHMARK(mode_a_pass)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(mode_b_pass)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(mode_a_existing_file_step)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(mode_b_existing_file_check)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
