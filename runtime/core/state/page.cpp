#include "page.hpp"

#include <cmath>

#include "glyphs.hpp"

namespace rt {

namespace {

constexpr auto relaxed = std::memory_order_relaxed;
constexpr std::uint8_t blank = 32;
constexpr int text_foreground_default = 7;
constexpr int picture_foreground_default = 15;
bool on_text_screen(const screen_state& s) { return s.mode.load(relaxed) == text_screen; }

void note_change(screen_state& s) { s.note_change(); }

// The attribute byte of the current colours.
std::uint8_t current_attribute(const screen_state& s) {
  const int blink = (s.foreground & 16) ? blink_bit : 0;
  return static_cast<std::uint8_t>(blink | (s.background << 4) | (s.foreground & 15));
}

constexpr int cell_index(int row, int column) { return screen_state::cell_index(row, column); }

// The index of the first pixel of a text row's cell row.
int first_pixel_of_row(int row) { return (row - 1) * glyph_height * picture_width; }

void fill_text_rows(screen_state& s, int first, int last, std::uint8_t attribute) {
  for (int i = cell_index(first, 1), end = cell_index(last + 1, 1); i < end; ++i) {
    s.characters[i].store(blank, relaxed);
    s.attributes[i].store(attribute, relaxed);
  }
}

void fill_pixel_rows(screen_state& s, int first, int last, std::uint8_t colour) {
  for (int i = first_pixel_of_row(first), end = first_pixel_of_row(last + 1); i < end; ++i) {
    s.pixels[i].store(colour, relaxed);
  }
}

// Clears text rows first .. last in the current colours.
void clear_rows(screen_state& s, int first, int last) {
  if (on_text_screen(s)) {
    fill_text_rows(s, first, last, current_attribute(s));
  } else {
    fill_pixel_rows(s, first, last, static_cast<std::uint8_t>(s.background));
  }
}

// Moves the band's rows up by one; the new bottom row is blank in the current colours and
// the rows outside the band stay as they are.
void scroll_band_up(screen_state& s) {
  if (on_text_screen(s)) {
    for (int i = cell_index(s.window_top, 1), end = cell_index(s.window_bottom, 1); i < end;
         ++i) {
      s.characters[i].store(s.characters[i + text_columns].load(relaxed), relaxed);
      s.attributes[i].store(s.attributes[i + text_columns].load(relaxed), relaxed);
    }
  } else {
    constexpr int row_pixels = glyph_height * picture_width;
    for (int i = first_pixel_of_row(s.window_top), end = first_pixel_of_row(s.window_bottom);
         i < end; ++i) {
      s.pixels[i].store(s.pixels[i + row_pixels].load(relaxed), relaxed);
    }
  }
  clear_rows(s, s.window_bottom, s.window_bottom);
}

// The row a new line leads to from `row`. The band's bottom row (and the screen's last row
// when it lies below the band) lead to the band's bottom row, after a scroll.
int row_after(const screen_state& s, int row) {
  return row < s.window_bottom ? row + 1 : s.window_bottom;
}

void place_cursor(screen_state& s, int row, int column) {
  s.cursor_row.store(row, relaxed);
  s.cursor_column.store(column, relaxed);
  s.drop_line_break();
}

// Lays out printed bytes from the cursor; the cursor and the pending line break are kept
// in locals and stored once at the end.
class printer {
 public:
  explicit printer(screen_state& s)
      : s_(s),
        text_screen_(on_text_screen(s)),
        row_(s.cursor_row.load(relaxed)),
        column_(s.cursor_column.load(relaxed)),
        pending_(s.line_break_pending()),
        attribute_(current_attribute(s)) {}

  ~printer() {
    s_.cursor_row.store(row_, relaxed);
    s_.cursor_column.store(column_, relaxed);
    if (pending_) {
      s_.hold_line_break();
    } else {
      s_.drop_line_break();
    }
    note_change(s_);
  }
  printer(const printer&) = delete;
  printer& operator=(const printer&) = delete;

  void put(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
      if (pending_) new_line();
      const auto byte = static_cast<std::uint8_t>(text[at]);
      if (byte == '\t') {
        tab();
      } else if (byte == '\n' || byte == '\r') {
        new_line();
      } else {
        // Every byte up to the next control byte or the row's end in one run: the cells
        // of a row lie side by side, which keeps printing a few stores per character.
        const std::size_t room = std::min(text.size() - at, std::size_t(text_columns - column_ + 1));
        at += draw_run(text.substr(at, room));
        continue;
      }
      ++at;
    }
  }

  // A pending break is itself the new line, so this never moves two rows.
  void new_line() {
    if (row_ >= s_.window_bottom) scroll_band_up(s_);
    row_ = row_after(s_, row_);
    column_ = 1;
    pending_ = false;
  }

 private:
  // Blanks up to and including the next column that is a multiple of 8, at least one.
  void tab() {
    const int last = (column_ + 7) / 8 * 8;
    for (int count = last - column_ + 1; count > 0; --count) draw_and_advance(blank);
  }

  // Tab, line feed and carriage return.
  static bool is_layout_byte(char byte) {
    constexpr std::uint32_t layout_bytes = 1u << '\t' | 1u << '\n' | 1u << '\r';
    const auto code = static_cast<std::uint8_t>(byte);
    return code < 32 && ((layout_bytes >> code) & 1);
  }

  // Draws the leading characters of `text` up to its first layout byte; the text fits on
  // the cursor's row. Gives the number drawn, at least one.
  std::size_t draw_run(std::string_view text) {
    std::size_t drawn = 0;
    if (text_screen_) {
      const int first = cell_index(row_, column_);
      for (; drawn < text.size() && (drawn == 0 || !is_layout_byte(text[drawn])); ++drawn) {
        s_.characters[first + drawn].store(static_cast<std::uint8_t>(text[drawn]), relaxed);
        s_.attributes[first + drawn].store(attribute_, relaxed);
      }
    } else {
      for (; drawn < text.size() && (drawn == 0 || !is_layout_byte(text[drawn])); ++drawn) {
        draw_glyph(static_cast<std::uint8_t>(text[drawn]), column_ + static_cast<int>(drawn));
      }
    }
    column_ += static_cast<int>(drawn);
    if (column_ > text_columns) {
      column_ = text_columns;
      pending_ = true;
    }
    return drawn;
  }

  void draw_and_advance(std::uint8_t character) {
    if (text_screen_) {
      const int i = cell_index(row_, column_);
      s_.characters[i].store(character, relaxed);
      s_.attributes[i].store(attribute_, relaxed);
    } else {
      draw_glyph(character, column_);
    }
    if (column_ == text_columns) {
      pending_ = true;
    } else {
      ++column_;
    }
  }

  void draw_glyph(std::uint8_t character, int column) {
    const auto foreground = static_cast<std::uint8_t>(s_.foreground);
    const auto background = static_cast<std::uint8_t>(s_.background);
    const std::uint8_t* rows = &glyph_rows[character * glyph_height];
    std::atomic<std::uint8_t>* pixel =
        &s_.pixels[first_pixel_of_row(row_) + (column - 1) * glyph_width];
    for (int y = 0; y < glyph_height; ++y, pixel += picture_width) {
      for (int x = 0; x < glyph_width; ++x) {
        pixel[x].store((rows[y] & (0x80 >> x)) ? foreground : background, relaxed);
      }
    }
  }

  screen_state& s_;
  const bool text_screen_;
  int row_;
  int column_;
  bool pending_;
  const std::uint8_t attribute_;
};

// The pixel index of rounded coordinates, or -1 outside the picture screen.
int pixel_index(double x, double y) {
  const double px = std::nearbyint(x);
  const double py = std::nearbyint(y);
  // Written so that NaN falls outside too.
  if (!(px >= 0 && px < picture_width && py >= 0 && py < picture_height)) return -1;
  return static_cast<int>(py) * picture_width + static_cast<int>(px);
}

}  // namespace

screen_state::screen_state() {
  for (auto& c : characters) c.store(blank, relaxed);
  for (auto& a : attributes) a.store(text_foreground_default, relaxed);
}

void page_make_fresh(screen_state& s, int mode) {
  s.mode.store(mode, relaxed);
  s.foreground = mode == text_screen ? text_foreground_default : picture_foreground_default;
  s.background = 0;
  s.window_top = 1;
  s.window_bottom = s.rows();
  clear_rows(s, 1, s.rows());
  place_cursor(s, 1, 1);
  s.cursor_visible.store(false, relaxed);
  note_change(s);
}

void page_reset_colours(screen_state& s) {
  s.foreground = text_foreground_default;
  s.background = 0;
}

bool page_set_window(screen_state& s, int top, int bottom) {
  if (top < 1 || top > bottom || bottom > s.rows()) return false;
  s.window_top = top;
  s.window_bottom = bottom;
  place_cursor(s, top, 1);
  note_change(s);
  return true;
}

void page_clear(screen_state& s) {
  clear_rows(s, s.window_top, s.window_bottom);
  if (on_text_screen(s)) clear_rows(s, text_screen_rows, text_screen_rows);
  place_cursor(s, s.window_top, 1);
  note_change(s);
}

bool page_locate(screen_state& s, int row, int column, std::optional<bool> visible) {
  const bool row_allowed = (row >= s.window_top && row <= s.window_bottom) || row == s.rows();
  if (!row_allowed || column < 1 || column > text_columns) return false;
  place_cursor(s, row, column);
  if (visible) s.cursor_visible.store(*visible, relaxed);
  note_change(s);
  return true;
}

int page_next_row(const screen_state& s) {
  const int row = s.cursor_row.load(relaxed);
  return s.line_break_pending() ? row_after(s, row) : row;
}

int page_next_column(const screen_state& s) {
  return s.line_break_pending() ? 1 : s.cursor_column.load(relaxed);
}

bool page_set_colours(screen_state& s, int foreground, std::optional<int> background) {
  const int limit = on_text_screen(s) ? text_foreground_limit : colour_limit;
  if (background && (*background < 0 || *background > colour_limit)) return false;
  if (foreground < 0 || foreground > limit) return false;
  s.foreground = foreground;
  // The text screen's attribute holds only three bits of background.
  if (background) s.background = on_text_screen(s) ? (*background & 7) : *background;
  return true;
}

// Layout rules:
// - Each byte goes to the cursor cell; the cursor moves one cell right. A cell written in
//   column 80 leaves the cursor there with the line break pending; it is carried out
//   before the next byte, of this text or of the next non-empty one, so a text lays out
//   the same in one piece or byte by byte.
// - Carriage return (13) and line feed (10) start a new line; after a pending break that
//   makes two rows. Tab (9) writes blanks up to and including the next column that is a
//   multiple of 8 (at least one), ending in column 80 with a pending break from 73 .. 80.
//   Every other byte, 0 .. 255, is drawn with its glyph.
// - A new line on the band's bottom row scrolls the band up one row.
// - A line end starts a new line; a pending break is that new line, not one more.
void page_print(screen_state& s, std::string_view text, line_end end) {
  if (text.empty() && end == line_end::none) return;
  printer out(s);
  out.put(text);
  if (end == line_end::newline) out.new_line();
}

void page_wrap_before(screen_state& s, std::string_view text) {
  const int column = page_next_column(s);
  if (column == 1 || column + static_cast<int>(text.size()) - 1 <= text_columns) return;
  printer(s).new_line();
}

bool page_plot(screen_state& s, double x, double y, int colour) {
  if (on_text_screen(s)) return false;
  const int i = pixel_index(x, y);
  if (i < 0) return true;
  s.pixels[i].store(static_cast<std::uint8_t>(colour), relaxed);
  note_change(s);
  return true;
}

std::optional<std::int16_t> page_pixel(const screen_state& s, double x, double y) {
  if (on_text_screen(s)) return std::nullopt;
  const int i = pixel_index(x, y);
  return i < 0 ? std::int16_t{-1} : std::int16_t{s.pixels[i].load(relaxed)};
}

}  // namespace rt
