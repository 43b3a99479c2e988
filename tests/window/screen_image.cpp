/*
 * Reads a window's picture back as text. screenshot has xwd write the window to a scratch file,
 * and read_xwd turns that file into 0xRRGGBB pixels. decode_cell matches one glyph-sized block
 * against the palette and the glyph table, and differences checks expected_cells cell by cell.
 * differences_after_waiting repeats both under eventually, so every attempt overwrites the same
 * scratch file.
 */
#include "screen_image.hpp"

#include <array>
#include <fstream>
#include <iterator>
#include <sstream>

#include "runtime/core/state/glyphs.hpp"
#include "runtime/core/state/palette.hpp"

namespace window_tests {

namespace {

constexpr int xwd_header_words = 25;
// The header's words used here, by their place.
enum xwd_field : int {
  header_size = 0, pixmap_width = 4, pixmap_height = 5, byte_order = 7, bits_per_pixel = 11,
  bytes_per_line = 12, red_mask = 14, green_mask = 15, blue_mask = 16, colour_count = 19,
};
constexpr int xwd_colour_entry_bytes = 12;
constexpr std::uint32_t lsb_first = 0;

// Four bytes from `at`, most significant first; the caller keeps at + 4 within the bytes.
std::uint32_t big_endian_word(const std::vector<unsigned char>& bytes, std::size_t at) {
  return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
         std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

}  // namespace

std::optional<screen_image> read_xwd(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
  if (bytes.size() < xwd_header_words * 4) return std::nullopt;
  std::array<std::uint32_t, xwd_header_words> header{};
  for (int i = 0; i < xwd_header_words; ++i) header[i] = big_endian_word(bytes, std::size_t(i) * 4);
  const std::uint32_t width = header[pixmap_width];
  const std::uint32_t height = header[pixmap_height];
  const std::size_t line = header[bytes_per_line];
  const std::size_t pixel_bytes = header[bits_per_pixel] / 8;
  // Only pixels of 3 or 4 bytes with 8-bit red, green and blue masks are read, and a line shorter
  // than `width` pixels is refused.
  if ((pixel_bytes != 3 && pixel_bytes != 4) || line < pixel_bytes * width ||
      header[red_mask] != 0xFF0000 || header[green_mask] != 0xFF00 || header[blue_mask] != 0xFF) {
    return std::nullopt;
  }
  // Pixel data starts after header_size bytes and 12 bytes per colour entry; with 0 colours it is
  // at header_size itself.
  const std::size_t data = header[header_size] + std::size_t(header[colour_count]) * xwd_colour_entry_bytes;
  if (bytes.size() < data + line * height) return std::nullopt;
  screen_image image{int(width), int(height), {}};
  image.rgb.reserve(std::size_t(width) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t at = data + std::size_t(y) * line + std::size_t(x) * pixel_bytes;
      std::uint32_t pixel = 0;
      for (std::size_t i = 0; i < pixel_bytes; ++i) {
        // When the least significant byte comes first, bytes are taken from last to first: 55 FF
        // FF 00 gives 0x00FFFF55, and the mask below drops the top byte.
        const std::size_t byte = header[byte_order] == lsb_first ? pixel_bytes - 1 - i : i;
        pixel = pixel << 8 | bytes[at + byte];
      }
      image.rgb.push_back(pixel & 0xFFFFFF);
    }
  }
  return image;
}

std::optional<screen_image> screenshot(x_session& session, Window window,
                                       const std::filesystem::path& scratch_file) {
  // A failed xwd gives nothing, so a file left by an earlier screenshot is never read in its
  // place.
  if (!session.run_tool({"xwd", "-silent", "-id", std::to_string(window), "-out", scratch_file.string()})) {
    return std::nullopt;
  }
  return read_xwd(scratch_file);
}

int palette_index(std::uint32_t rgb) {
  for (int i = 0; i < int(rt::palette_rgb.size()); ++i) {
    if (rt::palette_rgb[i] == rgb) return i;
  }
  return -1;
}

// Every way out keeps what was found so far. A colour outside the palette leaves all three fields
// -1, and a third colour or an unknown pattern leaves character -1. The cell must lie inside the
// image, because `at` checks no bounds.
decoded_cell decode_cell(const screen_image& image, int row, int column) {
  const int left = (column - 1) * rt::glyph_width;
  const int top = (row - 1) * rt::glyph_height;
  std::array<int, 17> counts{};  // by palette index, the last for colours outside it
  for (int y = 0; y < rt::glyph_height; ++y) {
    for (int x = 0; x < rt::glyph_width; ++x) {
      const int index = palette_index(image.at(left + x, top + y));
      ++counts[index < 0 ? 16 : index];
    }
  }
  decoded_cell cell;
  if (counts[16] > 0) return cell;
  for (int i = 0; i < 16; ++i) {
    // A tie keeps the lower index, since only a strictly greater count replaces it.
    if (cell.background < 0 || counts[i] > counts[cell.background]) cell.background = i;
  }
  std::array<std::uint8_t, rt::glyph_height> lit{};
  for (int y = 0; y < rt::glyph_height; ++y) {
    for (int x = 0; x < rt::glyph_width; ++x) {
      const int index = palette_index(image.at(left + x, top + y));
      if (index == cell.background) continue;
      if (cell.foreground >= 0 && index != cell.foreground) return cell;  // a third colour
      cell.foreground = index;
      // The leftmost pixel is the high bit 0x80, the layout in which glyph_rows is compared.
      lit[y] |= std::uint8_t(0x80 >> x);
    }
  }
  // Several codes have no lit pixel; they read as the blank.
  if (lit == std::array<std::uint8_t, rt::glyph_height>{}) {
    cell.character = ' ';
    return cell;
  }
  // Among codes that share a glyph, the lowest code is returned.
  for (int code = 0; code < 256; ++code) {
    if (std::equal(lit.begin(), lit.end(), rt::glyph_rows.begin() + code * rt::glyph_height)) {
      cell.character = code;
      return cell;
    }
  }
  return cell;
}

std::string cells_text(const screen_image& image, int row, int column, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const int code = decode_cell(image, row, column + i).character;
    text += code < 0 ? '?' : char(code);
  }
  return text;
}

std::string differences(const screen_image& image, const std::vector<expected_cells>& cells) {
  std::ostringstream out;
  for (const expected_cells& expected : cells) {
    for (int i = 0; i < int(expected.text.size()); ++i) {
      // Cell row r covers pixels (r - 1) * 16 to r * 16 - 1. In a window 400 high, row 25 ends at
      // 399 and fits; row 26 needs 416 and is reported.
      if (expected.row * rt::glyph_height > image.height ||
          (expected.column + i) * rt::glyph_width > image.width) {
        out << "row " << expected.row << " column " << expected.column + i << ": outside the "
            << image.width << " x " << image.height << " window\n";
        continue;
      }
      const decoded_cell cell = decode_cell(image, expected.row, expected.column + i);
      // The text's char is widened as unsigned char so that codes above 127 compare with the
      // decoded code. A blank's foreground is skipped, because a one-colour cell decodes with
      // foreground -1.
      if (cell.character != static_cast<unsigned char>(expected.text[i]) ||
          cell.background != expected.background ||
          (expected.text[i] != ' ' && cell.foreground != expected.foreground)) {
        out << "row " << expected.row << " column " << expected.column + i << ": expected '"
            << expected.text[i] << "' in " << expected.foreground << " on " << expected.background
            << ", shows " << cell.character << " in " << cell.foreground << " on " << cell.background
            << "\n";
      }
    }
  }
  return out.str();
}

std::string differences_after_waiting(x_session& session, Window window,
                                      const std::filesystem::path& scratch_file,
                                      const std::vector<expected_cells>& cells,
                                      std::chrono::milliseconds timeout) {
  // Holds what the last attempt found: empty once the cells match, or "no screenshot" when that
  // attempt got no image.
  std::string last = "no screenshot";
  eventually(
      [&] {
        const auto image = screenshot(session, window, scratch_file);
        last = image ? differences(*image, cells) : "no screenshot";
        return last.empty();
      },
      timeout);
  return last;
}

}  // namespace window_tests
