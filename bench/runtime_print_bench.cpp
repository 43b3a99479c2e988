// Printing: a 14-character text as the menus and prompts write them, on both screens, and
// the clear and scroll loops behind clear_screen and a new line on the band's bottom row.

#include <benchmark/benchmark.h>

#include "runtime/core/statements/screen.hpp"
#include "tests/support/run_fixture.hpp"

namespace {

constexpr std::string_view menu_text = "Hit <Enter> to";  // 14 characters

void print_14_characters(benchmark::State& state, int mode) {
  rt::testing::run_fixture fixture;
  rt::set_screen_mode(mode);
  for (auto _ : state) {
    rt::locate_cursor(3, 30);
    rt::print_string(menu_text);
  }
  benchmark::DoNotOptimize(fixture.run.screen.changes.load());
  state.SetItemsProcessed(state.iterations() * std::int64_t(menu_text.size()));
}
BENCHMARK_CAPTURE(print_14_characters, text_screen, rt::text_screen);
BENCHMARK_CAPTURE(print_14_characters, picture_screen, rt::picture_screen);

void clear_whole_screen(benchmark::State& state, int mode) {
  rt::testing::run_fixture fixture;
  rt::set_screen_mode(mode);
  for (auto _ : state) rt::clear_screen();
  benchmark::DoNotOptimize(fixture.run.screen.changes.load());
}
BENCHMARK_CAPTURE(clear_whole_screen, text_screen, rt::text_screen);
BENCHMARK_CAPTURE(clear_whole_screen, picture_screen, rt::picture_screen);

void scroll_whole_screen(benchmark::State& state, int mode) {
  rt::testing::run_fixture fixture;
  rt::set_screen_mode(mode);
  const int last_row = fixture.run.screen.rows();
  for (auto _ : state) {
    rt::locate_cursor(last_row, 1);
    rt::print_string("", rt::line_end::newline);
  }
  benchmark::DoNotOptimize(fixture.run.screen.changes.load());
}
BENCHMARK_CAPTURE(scroll_whole_screen, text_screen, rt::text_screen);
BENCHMARK_CAPTURE(scroll_whole_screen, picture_screen, rt::picture_screen);

}  // namespace

BENCHMARK_MAIN();
