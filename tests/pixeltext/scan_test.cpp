// The text-to-pixels scan: the bit text that a typed text becomes, checked against known
// examples and against the glyph set, and the negative that the scan leaves on the screen.

#include <algorithm>

#include "tests/pixeltext/pixeltext_session.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/run_fixture.hpp"

namespace pixeltext_test {
namespace {

using test_support::PrintTo;

constexpr std::size_t longest_bit_text = 234'880;

void expect_bit_text(std::string_view bits) {
  EXPECT_EQ(bits.find_first_not_of("01"), std::string_view::npos);
  EXPECT_EQ(bits.size() % 8, 0u);
  EXPECT_LE(bits.size(), longest_bit_text);
  if (!bits.empty()) {
    EXPECT_LE(bits.size() - 1 - bits.rfind('1'), 7u);
  }
}

struct example_case {
  const char* name;
  std::string text;
  std::size_t length;
  std::size_t first_one;  // 1-based positions
  std::size_t last_one;
};

class ScanExample : public testing::TestWithParam<example_case> {};

TEST_P(ScanExample, GivesTheKnownBitText) {
  const example_case& example = GetParam();
  pixeltext_session session;
  type_and_scan(session, example.text);
  const rt::program_string& bits = session.program.bit_string;
  expect_bit_text(bits);
  EXPECT_EQ(bits.size(), example.length);
  EXPECT_EQ(bits.find('1') + 1, example.first_one);
  EXPECT_EQ(bits.rfind('1') + 1, example.last_one);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ScanExample,
    testing::Values(example_case{"CapitalA", "A", 5768, 4, 5767}, example_case{"Underscore", "_", 8, 1, 8},
                    example_case{"Dollar", "$", 8328, 4, 8325},
                    example_case{"UnderscoreInColumn80", std::string(79, ' ') + "_", 640, 633, 640}),
    test_support::case_name{});

TEST(Scan, UnderscoreGivesEightOnes) {
  pixeltext_session session;
  type_and_scan(session, "_");
  EXPECT_EQ(session.program.bit_string, "11111111");
}

TEST(Scan, DollarLightsRowZeroSoNothingIsDroppedInFront) {
  pixeltext_session session;
  type_and_scan(session, "$");
  EXPECT_EQ(session.program.trim_start, 0);
  EXPECT_EQ(session.program.last_lit_index, 8324);
  EXPECT_EQ(session.program.bit_count, 8325);
  EXPECT_EQ(session.program.pad_remainder, 5);
  EXPECT_EQ(session.program.bit_string, expected_bits("$"));
}

TEST(Scan, UnderscoreInColumn80GivesOneWholePixelRow) {
  pixeltext_session session;
  type_and_scan(session, std::string(79, ' ') + "_");
  EXPECT_EQ(session.program.bit_string, std::string(632, '0') + std::string(8, '1'));
}

class ScanNothingLit : public testing::TestWithParam<std::string> {};

TEST_P(ScanNothingLit, GivesAnEmptyBitText) {
  pixeltext_session session;
  type_and_scan(session, GetParam());
  EXPECT_EQ(session.program.bit_string, "");
  EXPECT_EQ(session.program.last_lit_index, 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, ScanNothingLit, testing::Values(" ", "   \r\t  \r\r\t", std::string(79, ' ') + "\t"));

class ScanAgainstGlyphs : public testing::TestWithParam<std::string> {};

TEST_P(ScanAgainstGlyphs, KeepsEveryPixelInItsColumnFromTheFirstLitRow) {
  pixeltext_session session;
  type_and_scan(session, GetParam());
  expect_bit_text(session.program.bit_string);
  EXPECT_EQ(session.program.bit_string, expected_bits(GetParam()));
}

std::string full_window_of_text() {
  std::string text;
  for (int i = 0; i < 23 * 80 - 1; ++i) text += char(33 + i % 94);
  return text;
}

INSTANTIATE_TEST_SUITE_P(Texts, ScanAgainstGlyphs,
                         testing::Values("A", "Hello, World!", std::string(200, ' ') + "gjpqy|",
                                         full_window_of_text()));

// Carriage returns and Tabs light nothing but move what follows, as in the editor.
TEST(Scan, CarriageReturnsAndTabsPlaceTheTextAsTheEditorDoes) {
  pixeltext_session session;
  type_and_scan(session, "\r\tA");
  EXPECT_EQ(session.program.bit_string, expected_bits(std::string(88, ' ') + "A"));
}

TEST(Scan, KeysTypedDuringTheScanReachTheSaveQuestion) {
  pixeltext_session session;
  ASSERT_TRUE(session.idle());
  session.harness.type("tA\x1b");
  // The question drops the first three and takes the Y; the rest goes to the prompt.
  session.harness.type("x5\ryout\r");
  ASSERT_TRUE(session.idle()) << session.dump();
  expect_main_menu(session);
  EXPECT_EQ(read_file(session.path("out")), expected_bits("A"));
}

// Every pass ends in a restart, so a second scan starts from an empty bit text.
TEST(Scan, SecondPassStartsFromAnEmptyBitText) {
  pixeltext_session session;
  type_and_scan(session, "A");
  session.harness.type("n");
  type_and_scan(session, "_");
  EXPECT_EQ(session.program.bit_string, "11111111");
}

// The section run on its own: afterwards every pixel that the drawing lit is black and
// every other pixel light grey.
TEST(Scan, LeavesTheNegativeOfTheDrawingOnTheScreen) {
  rt::testing::run_fixture fixture;
  pixeltext::pixeltext_program program;
  const std::string text = "Negative: the scan inverts what it read.";
  program.typed_text = text;
  EXPECT_EQ(program.render_text_to_bits(), pixeltext::section::return_to_caller);
  ASSERT_EQ(fixture.run.screen.mode.load(), rt::picture_screen);
  int mismatches = 0;
  for (int y = 0; y < rt::picture_height; ++y) {
    for (int x = 0; x < rt::picture_width; ++x) {
      const int expected = drawn_pixel(text, x, y) ? 0 : 7;
      const int shown = fixture.run.screen.pixels[y * rt::picture_width + x].load();
      if (shown != expected && mismatches++ < 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << shown;
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(program.bit_string, expected_bits(text));
}

}  // namespace
}  // namespace pixeltext_test
