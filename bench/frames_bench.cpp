// Frame production: a full page turned into a 32-bit frame, as the housekeeping thread does
// at most every 32 ms; the time per frame must stay far below that.

#include <benchmark/benchmark.h>

#include "runtime/desktop/frames.hpp"

namespace {

// A text page with every cell written, a share of them blinking, and the cursor shown.
void full_text_page(rt::screen_state& screen) {
  for (int cell = 0; cell < rt::text_columns * rt::text_screen_rows; ++cell) {
    screen.characters[cell].store(std::uint8_t(33 + cell % 94));
    screen.attributes[cell].store(std::uint8_t((cell % 7 == 0 ? rt::blink_bit : 0) | (cell % 128)));
  }
  screen.cursor_row.store(12);
  screen.cursor_column.store(40);
  screen.cursor_visible.store(true);
}

void full_picture_page(rt::screen_state& screen) {
  screen.mode.store(rt::picture_screen);
  for (int i = 0; i < rt::picture_width * rt::picture_height; ++i) {
    screen.pixels[i].store(std::uint8_t((i * 7 + i / rt::picture_width) % 16));
  }
}

void frame_of_a_page(benchmark::State& state, void (*fill)(rt::screen_state&)) {
  rt::screen_state screen;
  fill(screen);
  rt::frame image;
  bool blink_on = false;
  for (auto _ : state) {
    blink_on = !blink_on;
    benchmark::DoNotOptimize(rt::render_frame(screen, blink_on, image));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(image.pixels.size() * sizeof(std::uint32_t)));
}
BENCHMARK_CAPTURE(frame_of_a_page, text_screen, full_text_page)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frame_of_a_page, picture_screen, full_picture_page)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
