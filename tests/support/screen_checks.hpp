#pragma once
// Checks of the text page for tests: a text standing at a row and column in an attribute,
// and the whole page against expected rows. Both say what differs, row by row, so that a
// failure reads without a screen dump.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/state/page.hpp"

namespace test_support {

// The 80 characters of a row of the text page.
inline std::string text_row(const rt::screen_state& screen, int row) {
  std::string text;
  for (int column = 1; column <= rt::text_columns; ++column) {
    text += char(screen.characters[rt::screen_state::cell_index(row, column)].load());
  }
  return text;
}

inline std::uint8_t attribute_at(const rt::screen_state& screen, int row, int column) {
  return screen.attributes[rt::screen_state::cell_index(row, column)].load();
}

// A row as the page shows it: the text, padded with blanks to 80 columns.
inline std::string padded_row(std::string_view text) {
  std::string row(text);
  row.resize(rt::text_columns, ' ');
  return row;
}

// A text at a row and a first column, every cell of it in an attribute.
struct placed_text {
  int row;
  int column;
  std::string text;
  std::uint8_t attribute;
};

// Whether `text` stands at `row`, `column` of the text page, every cell of it in `attribute`.
inline ::testing::AssertionResult text_at(const rt::screen_state& screen, int row, int column, std::string_view text,
                                          std::uint8_t attribute) {
  const std::string shown = text_row(screen, row).substr(column - 1, text.size());
  if (shown != text) {
    return ::testing::AssertionFailure() << "row " << row << " column " << column << ": expected \"" << text
                                         << "\", shown \"" << shown << "\"";
  }
  for (int offset = 0; offset < int(text.size()); ++offset) {
    const int shown_attribute = attribute_at(screen, row, column + offset);
    if (shown_attribute != attribute) {
      return ::testing::AssertionFailure() << "\"" << text << "\" at row " << row << " column " << column
                                           << ": attribute " << shown_attribute << " in column " << column + offset
                                           << ", expected " << int(attribute);
    }
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult text_at(const rt::screen_state& screen, const placed_text& placed) {
  return text_at(screen, placed.row, placed.column, placed.text, placed.attribute);
}

struct cursor_at {
  int row;
  int column;
};

// Whether the text page shows `rows` from row 1 (each padded to 80 columns; rows past the
// last given are blank), and the cursor where given. A failure names each differing row,
// expected and shown, and the cursor.
inline ::testing::AssertionResult screen_shows(const rt::screen_state& screen, const std::vector<std::string>& rows,
                                               std::optional<cursor_at> cursor = std::nullopt) {
  std::ostringstream differences;
  for (int row = 1; row <= rt::text_screen_rows; ++row) {
    const std::string expected = padded_row(row <= int(rows.size()) ? rows[row - 1] : "");
    const std::string shown = text_row(screen, row);
    if (shown != expected) {
      differences << "row " << row << "\n  expected |" << expected << "|\n  shown    |" << shown << "|\n";
    }
  }
  const cursor_at shown{screen.cursor_row.load(), screen.cursor_column.load()};
  if (cursor && (shown.row != cursor->row || shown.column != cursor->column)) {
    differences << "cursor: expected " << cursor->row << "," << cursor->column << ", shown " << shown.row << ","
                << shown.column << "\n";
  }
  if (differences.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differences.str();
}

}  // namespace test_support
