// Both conversions through the whole program: the files that they write.

#include "bitfile_run.hpp"
#include "runtime/core/state/glyphs.hpp"
#include "runtime/core/statements/screen.hpp"

namespace bitfile::testing {
namespace {

using conversion_test = bitfile_run;

// Byte 10 is line feed and byte 13 is carriage return; they are checked because they must convert
// like any other byte, with nothing written between groups.
TEST_F(conversion_test, every_byte_value_becomes_its_eight_bits_most_significant_first) {
  std::string every_byte;
  for (int code = 0; code < 256; ++code) every_byte += static_cast<char>(code);
  write_file("in", every_byte);
  convert('a', "in", "out");
  expect_main_menu();
  const std::string out = read_file("out");
  // 256 bytes at 8 characters each gives 2048, so the output has no separators and no line ends.
  ASSERT_EQ(out.size(), 8u * 256);
  EXPECT_EQ(out.substr(0, 8), "00000000");
  EXPECT_EQ(out.substr(8 * 10, 8), "00001010");
  EXPECT_EQ(out.substr(8 * 13, 8), "00001101");
  EXPECT_EQ(out.substr(8 * 65, 8), "01000001");
  EXPECT_EQ(out.substr(8 * 255, 8), "11111111");
  EXPECT_EQ(out, base2_of(every_byte));
}

TEST_F(conversion_test, the_base2_file_has_eight_bit_characters_per_byte) {
  // Size 0 checks that an empty input still creates an empty output file.
  for (const std::size_t size : {0u, 1u, 7u, 1000u, 65537u}) {
    SCOPED_TRACE(::testing::Message() << size << " bytes");
    const std::string input = random_bytes(size, unsigned(size));
    write_file("in", input);
    // Each size writes to a new name because a new-file name that already exists is asked for
    // again.
    const std::string out_name = "out" + std::to_string(size);
    convert('a', "in", out_name);
    expect_main_menu();
    ASSERT_TRUE(exists(out_name));
    const std::string out = read_file(out_name);
    EXPECT_EQ(out.size(), 8 * size);
    EXPECT_EQ(out.find_first_not_of("01"), std::string::npos);
    EXPECT_EQ(out, base2_of(input));
  }
}

// Two whole groups ("A", "B") and then a last group of 0 to 7 characters.
struct last_group_case {
  const char* last_group;
  // -1 means the input has no last group, so no last byte is expected.
  int byte;  // -1: no last byte
};

TEST_F(conversion_test, every_started_group_of_eight_gives_one_byte) {
  // A short group takes its high digit from its first four characters and its low digit from its
  // last four, so these overlap. For example, "10110" gives 1011 (B) and 0110 (6), which is 0xB6 =
  // 182. A group of 1 to 3 characters gives 0.
  const last_group_case cases[] = {
      {"", -1},           {"01000011", 67}, {"1111111", 255}, {"0000001", 1}, {"1000000", 128},
      {"101011", 171},    {"10110", 182},   {"1010", 170},    {"0001", 17},   {"101", 0},
      {"11", 0},          {"1", 0},
  };
  for (const last_group_case& group : cases) {
    const std::string last = group.last_group;
    // Each last group is tested alone and after "A" (01000001) and "B" (01000010).
    for (const std::string& whole_groups : {std::string(), std::string("0100000101000010")}) {
      SCOPED_TRACE('"' + whole_groups + last + '"');
      write_file("in", whole_groups + last);
      // The name includes the prefix length and the last group, so every run writes a file that
      // does not exist yet.
      const std::string out_name = "out_" + std::to_string(whole_groups.size()) + "_" + last;
      convert('b', "in", out_name);
      expect_main_menu();
      std::string expected = whole_groups.empty() ? "" : "AB";
      if (group.byte >= 0) expected += static_cast<char>(group.byte);
      EXPECT_EQ(read_file(out_name), expected);
    }
  }
}

// The Binary Pixel Data that pixeltext saves for `text` typed from the first cell: the
// glyphs' 16 pixel rows of 640, from the start of the first row with a lit pixel to the
// last lit pixel, padded with "0" to whole bytes.
std::string binary_pixel_data(std::string_view text) {
  std::string picture;
  for (int y = 0; y < rt::glyph_height; ++y) {
    std::string pixel_row(rt::picture_width, '0');
    for (std::size_t cell = 0; cell < text.size(); ++cell) {
      for (int x = 0; x < rt::glyph_width; ++x) {
        if (rt::glyph_pixel_set(std::uint8_t(text[cell]), x, y)) pixel_row[cell * rt::glyph_width + x] = '1';
      }
    }
    picture += pixel_row;
  }
  // Integer division moves back to the start of the row that holds the first lit pixel.
  const std::size_t first = picture.find('1') / rt::picture_width * rt::picture_width;
  std::string bits = picture.substr(first, picture.rfind('1') + 1 - first);
  // Rounds up to a multiple of 8, so 13 characters would become 16.
  bits.resize((bits.size() + 7) / 8 * 8, '0');
  return bits;
}

// The glyph rows of `text` as the bytes of 80 cells a pixel row, from pixel row `first_row`.
std::string glyph_row_bytes(std::string_view text, int first_row) {
  std::string bytes;
  for (int y = first_row; y < rt::glyph_height; ++y) {
    for (std::size_t cell = 0; cell < rt::text_columns; ++cell) {
      // Each glyph row is one byte per cell, and cells past the text are unlit zero bytes.
      bytes += cell < text.size() ? char(rt::glyph_rows[std::uint8_t(text[cell]) * rt::glyph_height + y]) : '\0';
    }
  }
  return bytes;
}

struct pixel_data_case {
  const char* text;
  // 0 means the length is not checked.
  std::size_t length;  // as pixeltext's scan gives it
  int first_lit_row;
};

TEST_F(conversion_test, binary_pixel_data_gives_one_byte_per_eight_pixels_of_a_row) {
  const pixel_data_case cases[] = {{"A", 5768, 2}, {"$", 8328, 0}, {"Base-2 $_", 0, 0}};
  for (const pixel_data_case& pixels : cases) {
    SCOPED_TRACE(pixels.text);
    const std::string bits = binary_pixel_data(pixels.text);
    if (pixels.length != 0) {
      ASSERT_EQ(bits.size(), pixels.length);
    }
    write_file("pixels", bits);
    convert('b', "pixels", "bytes");
    expect_main_menu();
    const std::string bytes = read_file("bytes");
    EXPECT_EQ(bytes.size(), bits.size() / 8);  // no short last group
    // The bits stop at the last lit pixel, so only that many bytes of the full rows are expected.
    EXPECT_EQ(bytes, glyph_row_bytes(pixels.text, pixels.first_lit_row).substr(0, bits.size() / 8));
    // The bits were padded to whole bytes, so converting back gives them exactly.
    convert('a', "bytes", "bits");
    EXPECT_EQ(read_file("bits"), bits);
    // Removing the files lets the next case reuse the same names; otherwise each new name would
    // already exist and be refused.
    for (const char* name : {"pixels", "bytes", "bits"}) std::filesystem::remove(path(name));
  }
}

TEST_F(conversion_test, bytes_to_base2_and_back_gives_the_same_bytes) {
  // The length 4 keeps the embedded NUL. CR, LF, NUL and Ctrl+Z must come back unchanged.
  const std::string input = random_bytes(4096, 7) + std::string("\r\n\0\x1a", 4);
  write_file("in", input);
  convert('a', "in", "bits");
  convert('b', "bits", "back");
  expect_main_menu();
  EXPECT_EQ(read_file("back"), input);
  convert('a', "back", "bits_again");
  // A second round trip must give bits identical to the first.
  EXPECT_EQ(read_file("bits_again"), read_file("bits"));
}

}  // namespace
}  // namespace bitfile::testing
