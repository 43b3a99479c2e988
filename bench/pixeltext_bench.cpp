// What pixeltext's users wait for: the scan of a full editor window into Binary Pixel Data,
// and the viewer's drawing of a file that fills the picture. Each section runs on its own
// on an active run without a program thread or window.

#include <benchmark/benchmark.h>

#include <string>

#include "pixeltext/pixeltext_program.hpp"
#include "runtime/core/statements/screen.hpp"
#include "tests/support/run_fixture.hpp"

namespace {

// The most the editor admits: 22 full rows and 79 cells of row 23, all printable.
std::string full_window_text() {
  std::string text;
  for (int i = 0; i < 23 * 80 - 1; ++i) text += char(33 + i % 94);
  return text;
}

// A bit text with as many characters as the picture has pixels, half of them lit.
std::string full_picture_bits() {
  std::string bits;
  for (int i = 0; i < rt::picture_width * rt::picture_height; ++i) bits += (i / 3) % 2 ? '1' : '0';
  return bits;
}

void render_text_to_bits_full_window(benchmark::State& state) {
  rt::testing::run_fixture fixture;
  pixeltext::pixeltext_program program;
  const std::string text = full_window_text();
  for (auto _ : state) {
    state.PauseTiming();
    program.clear_variables();
    rt::set_screen_mode(rt::text_screen);
    program.typed_text = text;
    state.ResumeTiming();
    program.render_text_to_bits();
    benchmark::DoNotOptimize(program.bit_string.data());
  }
  state.counters["bit_text_length"] = double(program.bit_string.size());
}
BENCHMARK(render_text_to_bits_full_window)->Unit(benchmark::kMillisecond);

void draw_bits_307200_characters(benchmark::State& state) {
  rt::testing::run_fixture fixture;
  pixeltext::pixeltext_program program;
  const std::string bits = full_picture_bits();
  for (auto _ : state) {
    state.PauseTiming();
    rt::set_screen_mode(rt::text_screen);
    program.bit_string = bits;
    state.ResumeTiming();
    program.draw_bits();
    benchmark::DoNotOptimize(fixture.run.screen.pixels.get());
  }
}
BENCHMARK(draw_bits_307200_characters)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
