// Growing a string variable one byte at a time, as the scan does for each of the 307,200
// pixels of the picture screen.

#include <benchmark/benchmark.h>

#include "runtime/core/state/program_string.hpp"

namespace {

void append_one_byte_pieces(benchmark::State& state) {
  const rt::program_string piece = rt::temp_string_from_text("1");
  for (auto _ : state) {
    rt::program_string text = rt::new_string();
    for (int pixel = 0; pixel < 307'200; ++pixel) {
      rt::assign_string(text, rt::concat_strings(std::move(text), piece));
    }
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * 307'200);
}
BENCHMARK(append_one_byte_pieces)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
