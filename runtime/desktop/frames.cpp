/*
 * Turns the screen state into 32-bit frames and runs the slot ring that passes them between
 * threads. The producer calls release_superseded, then next_to_fill, draws into the slot it gets
 * and calls publish. The main thread calls newest_for_redraw, draws frame_at that slot and marks
 * it drawn. A slot becomes empty again only when released.
 */
#include "frames.hpp"

#include "runtime/core/state/glyphs.hpp"
#include "runtime/core/state/palette.hpp"

namespace rt {

namespace {

constexpr auto relaxed = std::memory_order_relaxed;
constexpr int text_height = text_screen_rows * glyph_height;

// The palette as opaque 32-bit pixels.
constexpr std::array<std::uint32_t, 16> opaque_palette = [] {
  std::array<std::uint32_t, 16> colours{};
  for (int i = 0; i < 16; ++i) colours[i] = 0xFF000000u | palette_rgb[i];
  return colours;
}();

struct cell_colours {
  std::uint32_t foreground;
  std::uint32_t background;
};

// Background takes bits 4 to 6 and foreground the low four bits, so 0x1E gives foreground 14 on
// background 1. A blinking cell in its off phase draws its foreground in the background colour,
// which hides the glyph.
cell_colours colours_of(std::uint8_t attribute, bool blink_on) {
  const int background = (attribute >> 4) & 7;
  const bool hidden = (attribute & blink_bit) && !blink_on;
  const int foreground = hidden ? background : attribute & 15;
  return {opaque_palette[foreground], opaque_palette[background]};
}

// One cell's glyph; `top_left` is the cell's first pixel in a frame 640 pixels wide.
void draw_cell(std::uint8_t character, cell_colours colours, std::uint32_t* top_left) {
  // Each glyph row is one byte with its top bit as the leftmost pixel, and the pointer steps a
  // whole frame row per glyph row.
  const std::uint8_t* rows = &glyph_rows[character * glyph_height];
  for (int y = 0; y < glyph_height; ++y, top_left += picture_width) {
    for (int x = 0; x < glyph_width; ++x) {
      top_left[x] = (rows[y] & (0x80 >> x)) ? colours.foreground : colours.background;
    }
  }
}

bool render_text(const screen_state& screen, bool blink_on, frame& into) {
  bool uses_blink = false;
  for (int row = 0; row < text_screen_rows; ++row) {
    for (int column = 0; column < text_columns; ++column) {
      const int cell = row * text_columns + column;
      const std::uint8_t attribute = screen.attributes[cell].load(relaxed);
      // Any blinking cell makes the frame depend on the phase, whichever phase it is drawn in.
      uses_blink |= (attribute & blink_bit) != 0;
      draw_cell(screen.characters[cell].load(relaxed), colours_of(attribute, blink_on),
                &into.pixels[row * glyph_height * picture_width + column * glyph_width]);
    }
  }
  if (!screen.cursor_visible.load(relaxed)) return uses_blink;
  const int row = screen.cursor_row.load(relaxed);
  const int column = screen.cursor_column.load(relaxed);
  // Cursor row and column count from 1, and a position off the screen draws no cursor.
  if (row < 1 || row > text_screen_rows || column < 1 || column > text_columns) return uses_blink;
  if (blink_on) {
    // The underline takes the cell's own foreground, also while a blinking cell is off.
    const int cell = screen_state::cell_index(row, column);
    const std::uint32_t colour = opaque_palette[screen.attributes[cell].load(relaxed) & 15];
    for (int y = cursor_first_row; y <= cursor_last_row; ++y) {
      std::uint32_t* line =
          &into.pixels[((row - 1) * glyph_height + y) * picture_width + (column - 1) * glyph_width];
      for (int x = 0; x < glyph_width; ++x) line[x] = colour;
    }
  }
  // A shown, in-range cursor makes the frame phase-dependent even when the off phase drew none of
  // it.
  return true;
}

void render_picture(const screen_state& screen, frame& into) {
  for (int i = 0; i < picture_width * picture_height; ++i) {
    into.pixels[i] = opaque_palette[screen.pixels[i].load(relaxed) & 15];
  }
}

}  // namespace

bool render_frame(const screen_state& screen, bool blink_on, frame& into) {
  const bool text = screen.mode.load(relaxed) == text_screen;
  into.width = picture_width;
  into.height = text ? text_height : picture_height;
  // Every pixel is overwritten below, so the resize needs no clearing.
  into.pixels.resize(std::size_t(into.width) * std::size_t(into.height));
  if (text) return render_text(screen, blink_on, into);
  render_picture(screen, into);
  return false;
}

void frame_ring::release_superseded() {
  for (slot& s : slots_) {
    if (s.state.load(std::memory_order_acquire) != superseded) continue;
    // Only the newest_kept latest serials stay. With newest_serial_ at 10, serial 6 is freed
    // because 6 + 4 is not above 10, and serial 7 stays.
    if (s.serial + newest_kept > newest_serial_) continue;
    // Swapping with an empty vector gives the memory back, which clear() would keep.
    std::vector<std::uint32_t>().swap(s.image.pixels);
    s.state.store(empty, std::memory_order_release);
  }
}

frame* frame_ring::next_to_fill() {
  // Slots fill strictly in ring order, with slot 0 first while newest_ is -1. If the next slot is
  // busy, produce_frame skips the frame rather than look further.
  slot& next = slots_[(newest_.load(relaxed) + 1) % slot_count];
  return next.state.load(std::memory_order_acquire) == empty ? &next.image : nullptr;
}

void frame_ring::publish() {
  const int index = (newest_.load(relaxed) + 1) % slot_count;
  slot& next = slots_[index];
  // publish recomputes next_to_fill's slot, so it must follow a non-null next_to_fill. The serial
  // is written before the state's release store, and newest_ last, so a reader that acquires
  // either one sees the slot's pixels and serial.
  next.serial = ++newest_serial_;
  next.state.store(ready, std::memory_order_release);
  newest_.store(index, std::memory_order_release);
}

int frame_ring::newest_for_redraw() {
  const int newest = newest_.load(std::memory_order_acquire);
  if (newest < 0) return -1;
  // Only older serials are superseded. With serials 8, 9 and 10 held and 10 the newest, 8 and 9
  // become superseded.
  const std::uint64_t newest_serial = slots_[newest].serial;
  for (slot& s : slots_) {
    const int state = s.state.load(std::memory_order_acquire);
    // A frame published after the newest was read has a higher serial and stays.
    if ((state == ready || state == drawn) && s.serial < newest_serial) {
      s.state.store(superseded, std::memory_order_release);
    }
  }
  return newest;
}

bool frame_ring::is_drawn(int index) const {
  return slots_[index].state.load(std::memory_order_acquire) == drawn;
}

void frame_ring::mark_drawn(int index) { slots_[index].state.store(drawn, std::memory_order_release); }

int frame_ring::frames_held() const {
  int held = 0;
  for (const slot& s : slots_) held += s.state.load(std::memory_order_acquire) != empty;
  return held;
}

}  // namespace rt
