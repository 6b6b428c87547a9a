// The 80 x 25 PC text page as (character, attribute) cells with a cursor and a current attribute.
// Both platforms keep one: the fake is nothing more, and the terminal repaints from it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/platform.h"

namespace tabulon {

struct ScreenCell {
  unsigned char character = ' ';
  unsigned char attribute = attributes::NORMAL;
  bool operator==(const ScreenCell&) const = default;
};
// Runs of cells are compared as bytes: equal bytes are equal cells.
static_assert(sizeof(ScreenCell) == 2);

class ScreenBuffer {
 public:
  void clear();
  void setAttribute(int attribute) { attribute_ = static_cast<unsigned char>(attribute); }
  int attribute() const { return attribute_; }
  void placeCursor(int row, int column);
  // Writes from the cursor in the current attribute. Characters past column 80 are dropped; the
  // cursor stays on its row. Calls changed(row, column) for each cell written.
  template <typename Changed>
  void write(std::string_view cp437, Changed&& changed);
  void newLine();
  void setCellAttribute(int row, int column, int attribute);
  // The cells of the run that lie on the page; returns false when none does.
  bool setCellAttributes(int row, int column, int count, int attribute);

  const ScreenCell& at(int row, int column) const { return cells_[row - 1][column - 1]; }
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  // The characters of one row, 80 bytes, as CP437.
  std::string rowText(int row) const;

 private:
  std::array<std::array<ScreenCell, SCREEN_COLS>, SCREEN_ROWS> cells_{};
  int row_ = 1;
  int column_ = 1;  // may be SCREEN_COLS + 1 after a write reached the edge
  unsigned char attribute_ = attributes::NORMAL;
};

template <typename Changed>
void ScreenBuffer::write(std::string_view cp437, Changed&& changed) {
  if (column_ > SCREEN_COLS) return;
  // The room to the edge is counted once, so that the loop only copies.
  const int count =
      static_cast<int>(std::min(cp437.size(), static_cast<std::size_t>(SCREEN_COLS + 1 - column_)));
  ScreenCell* cells = &cells_[row_ - 1][column_ - 1];
  for (int i = 0; i < count; ++i) {
    cells[i] = ScreenCell{static_cast<unsigned char>(cp437[i]), attribute_};
    changed(row_, column_ + i);
  }
  column_ += count;
}

}  // namespace tabulon
