// The conversion of the visible page into a 32-bit frame, and the frame_ring's rules.

#include "runtime/desktop/frames.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "runtime/core/state/glyphs.hpp"
#include "runtime/core/state/palette.hpp"

namespace rt {
namespace {

constexpr std::uint32_t opaque(int colour) { return 0xFF000000u | palette_rgb[colour]; }

void put_cell(screen_state& screen, int row, int column, char character, std::uint8_t attribute) {
  const int cell = screen_state::cell_index(row, column);
  screen.characters[cell].store(std::uint8_t(character));
  screen.attributes[cell].store(attribute);
}

// Frames are stored row-major with a fixed stride of 640, which fits both the 400-row text frame
// and the 480-row picture frame, since both are 640 wide.
std::uint32_t pixel(const frame& image, int x, int y) { return image.pixels[std::size_t(y) * 640 + x]; }

// Expects the cell to show `character` in the two colours, pixel by pixel.
void expect_cell(const frame& image, int row, int column, char character, int foreground, int background) {
  // The cell's top-left pixel is at ((column - 1) * 8, (row - 1) * 16), so rows and columns count
  // from 1. For example, cell 25,80 starts at x 632, y 384 and ends at the frame's last pixel,
  // 639,399.
  for (int y = 0; y < glyph_height; ++y) {
    for (int x = 0; x < glyph_width; ++x) {
      const bool lit = glyph_pixel_set(std::uint8_t(character), x, y);
      ASSERT_EQ(pixel(image, (column - 1) * 8 + x, (row - 1) * 16 + y), opaque(lit ? foreground : background))
          << "cell " << row << "," << column << " pixel " << x << "," << y;
    }
  }
}

TEST(render_frame, text_screen_is_640_by_400_with_each_cell_in_its_glyph_and_colours) {
  screen_state screen;
  // The low nibble of the attribute is the foreground and the high nibble the background: 0x1E
  // gives foreground 14 on background 1, 0x4F gives 15 on 4, and 0x70 gives 0 on 7, as the
  // expect_cell calls below check.
  put_cell(screen, 1, 1, 'A', 0x1E);    // yellow on blue
  put_cell(screen, 25, 80, '$', 0x4F);  // bright white on red, the last cell
  put_cell(screen, 13, 40, 'g', 0x70);  // black on light grey
  frame image;
  // render_frame returns whether the picture depends on the blink phase. Nothing here blinks and
  // the cursor is not shown, so it returns false.
  EXPECT_FALSE(render_frame(screen, true, image));
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 400);
  ASSERT_EQ(image.pixels.size(), 640u * 400u);
  expect_cell(image, 1, 1, 'A', 14, 1);
  expect_cell(image, 25, 80, '$', 15, 4);
  expect_cell(image, 13, 40, 'g', 0, 7);
  // A cell that was never written shows a space in colour 7 on colour 0.
  expect_cell(image, 2, 1, ' ', 7, 0);
}

TEST(render_frame, pixels_lie_in_memory_as_blue_green_red_alpha) {
  screen_state screen;
  // Attribute 0x60 gives background 6. A space lights no glyph pixel, so the whole cell is
  // background.
  put_cell(screen, 1, 1, ' ', 0x60);  // brown background: AA5500
  frame image;
  render_frame(screen, true, image);
  unsigned char bytes[4];
  // The bytes are read in memory order. The expected order matches the 32-bit value 0xFFAA5500 as
  // it lies on a little-endian host.
  std::memcpy(bytes, image.pixels.data(), 4);
  EXPECT_EQ(bytes[0], 0x00);
  EXPECT_EQ(bytes[1], 0x55);
  EXPECT_EQ(bytes[2], 0xAA);
  EXPECT_EQ(bytes[3], 0xFF);
}

TEST(render_frame, blinking_cell_shows_its_background_in_the_off_phase) {
  screen_state screen;
  // The blink bit leaves the colours as 14 on 1. It only blanks the glyph in the off phase, so the
  // cell then shows a space.
  put_cell(screen, 10, 40, 'B', std::uint8_t(blink_bit | 0x1E));
  frame on, off;
  EXPECT_TRUE(render_frame(screen, true, on));
  EXPECT_TRUE(render_frame(screen, false, off));
  expect_cell(on, 10, 40, 'B', 14, 1);
  expect_cell(off, 10, 40, ' ', 14, 1);
}

TEST(render_frame, shown_cursor_is_an_underline_in_the_cells_last_two_rows_in_the_on_phase) {
  screen_state screen;
  put_cell(screen, 12, 5, 'C', 0x0C);
  screen.cursor_row.store(12);
  screen.cursor_column.store(5);
  screen.cursor_visible.store(true);
  frame on, off;
  EXPECT_TRUE(render_frame(screen, true, on));
  EXPECT_TRUE(render_frame(screen, false, off));
  // In the off phase the cursor cell is drawn as plain text: 0x0C gives foreground 12 on
  // background 0.
  expect_cell(off, 12, 5, 'C', 12, 0);
  for (int y = 0; y < glyph_height; ++y) {
    for (int x = 0; x < glyph_width; ++x) {
      // Rows from cursor_first_row to the bottom of the cell are lit in the foreground colour.
      // This cell starts at x 32, y 176.
      const bool underline = y >= cursor_first_row;
      const bool lit = underline || glyph_pixel_set('C', x, y);
      EXPECT_EQ(pixel(on, 4 * 8 + x, 11 * 16 + y), opaque(lit ? 12 : 0)) << x << "," << y;
    }
  }
}

TEST(render_frame, hidden_cursor_and_no_blinking_cell_leave_the_picture_free_of_the_phase) {
  screen_state screen;
  // With nothing blinking and no cursor shown, both phases return false and give identical pixels.
  screen.cursor_visible.store(false);
  frame on, off;
  EXPECT_FALSE(render_frame(screen, true, on));
  EXPECT_FALSE(render_frame(screen, false, off));
  EXPECT_EQ(on.pixels, off.pixels);
}

TEST(render_frame, picture_screen_is_640_by_480_in_palette_colours_without_a_cursor) {
  screen_state screen;
  // In picture mode, screen.pixels holds one palette index per pixel at index y * 640 + x, so 479
  // * 640 + 639 is the last pixel.
  screen.mode.store(picture_screen);
  screen.pixels[0].store(14);
  screen.pixels[479 * 640 + 639].store(9);
  screen.pixels[100 * 640 + 200].store(15);
  // The cursor is marked visible, yet render_frame still returns false: the picture screen draws
  // no cursor.
  screen.cursor_visible.store(true);
  frame image;
  EXPECT_FALSE(render_frame(screen, true, image));
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  EXPECT_EQ(pixel(image, 0, 0), opaque(14));
  EXPECT_EQ(pixel(image, 639, 479), opaque(9));
  EXPECT_EQ(pixel(image, 200, 100), opaque(15));
  EXPECT_EQ(pixel(image, 1, 0), opaque(0));
}

// Publishes a frame whose first pixel holds `mark`; false when the ring has no room.
bool publish_marked(frame_ring& ring, std::uint32_t mark) {
  // next_to_fill returns nullptr when no slot is free. publish then makes the filled slot the
  // newest.
  frame* image = ring.next_to_fill();
  if (image == nullptr) return false;
  image->width = 1;
  image->height = 1;
  image->pixels.assign(1, mark);
  ring.publish();
  return true;
}

TEST(frame_ring, has_no_frame_to_draw_before_the_first) {
  frame_ring ring;
  EXPECT_EQ(ring.newest_for_redraw(), -1);
}

TEST(frame_ring, newest_frame_is_drawn_once) {
  frame_ring ring;
  ASSERT_TRUE(publish_marked(ring, 1));
  ASSERT_TRUE(publish_marked(ring, 2));
  const int newest = ring.newest_for_redraw();
  ASSERT_GE(newest, 0);
  EXPECT_EQ(ring.frame_at(newest).pixels[0], 2u);
  EXPECT_FALSE(ring.is_drawn(newest));
  ring.mark_drawn(newest);
  // mark_drawn leaves the slot as the newest. Redraw keeps returning it, and is_drawn lets the
  // caller skip a second draw.
  EXPECT_EQ(ring.newest_for_redraw(), newest);
  EXPECT_TRUE(ring.is_drawn(newest));
}

TEST(frame_ring, producer_waits_while_the_slot_after_the_newest_holds_a_frame) {
  frame_ring ring;
  for (int i = 0; i < frame_ring::slot_count; ++i) ASSERT_TRUE(publish_marked(ring, std::uint32_t(i)));
  EXPECT_EQ(ring.next_to_fill(), nullptr);
  // release_superseded frees only frames that were superseded at a redraw, and no redraw has
  // happened yet.
  ring.release_superseded();  // nothing was superseded: no redraw yet
  EXPECT_EQ(ring.next_to_fill(), nullptr);

  // The redraw supersedes every older frame, and the release then frees all but newest_kept of
  // them.
  ring.newest_for_redraw();
  ring.release_superseded();
  EXPECT_EQ(ring.frames_held(), frame_ring::newest_kept);
  EXPECT_TRUE(publish_marked(ring, 64));
  EXPECT_EQ(ring.frame_at(ring.newest_for_redraw()).pixels[0], 64u);
}

TEST(frame_ring, superseded_frames_are_released_but_the_four_newest_kept) {
  frame_ring ring;
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(publish_marked(ring, std::uint32_t(i)));
  ring.newest_for_redraw();
  ring.release_superseded();
  EXPECT_EQ(ring.frames_held(), 4);
  for (int i = 6; i < 10; ++i) ASSERT_TRUE(publish_marked(ring, std::uint32_t(i)));
  // Those superseded before are no longer among the four newest; the new ones and the
  // one that was newest at the redraw are not superseded.
  ring.release_superseded();
  // Frames 2 to 4, superseded at the first redraw, fall outside the four newest (6 to 9) and are
  // freed. Frame 5, newest at that redraw, stays, leaving 5 to 9: five frames.
  EXPECT_EQ(ring.frames_held(), 5);
  ring.newest_for_redraw();
  ring.release_superseded();
  // The second redraw supersedes frames 5 to 8. Keeping the four newest frees frame 5.
  EXPECT_EQ(ring.frames_held(), 4);
}

// The housekeeping thread fills frames while the main thread draws: a frame the main
// thread reads is never one being written (each frame holds its own number throughout)
// and the frames it draws come in the order they were made.
TEST(frame_ring, producer_and_redraws_on_two_threads_never_share_a_frame) {
  frame_ring ring;
  constexpr std::uint32_t frames = 3000;
  // Each frame is large enough that a read overlapping a write would show mixed numbers.
  constexpr std::size_t size = 4096;
  std::thread producer([&] {
    for (std::uint32_t made = 1; made <= frames;) {
      // Releases happen only on the producer thread, before each fill attempt.
      ring.release_superseded();
      frame* image = ring.next_to_fill();
      // The ring is full until the main thread redraws and a later release frees a slot.
      if (image == nullptr) {
        std::this_thread::yield();
        continue;
      }
      image->pixels.assign(size, made);
      ring.publish();
      ++made;
    }
  });
  std::uint32_t last_drawn = 0;
  bool consistent = true;
  while (last_drawn < frames && consistent) {
    const int newest = ring.newest_for_redraw();
    // The loop spins until there is a newest frame that has not been drawn yet.
    if (newest < 0 || ring.is_drawn(newest)) continue;
    const std::vector<std::uint32_t>& pixels = ring.frame_at(newest).pixels;
    const std::uint32_t number = pixels.front();
    // A rising number shows the frames come in order, and identical pixels show the frame was not
    // read while being written.
    consistent = number > last_drawn && std::all_of(pixels.begin(), pixels.end(),
                                                    [&](std::uint32_t p) { return p == number; });
    last_drawn = number;
    ring.mark_drawn(newest);
  }
  producer.join();
  EXPECT_TRUE(consistent);
  // The last frame stays newest once published, so the loop always ends by drawing it.
  EXPECT_EQ(last_drawn, frames);
}

}  // namespace
}  // namespace rt
