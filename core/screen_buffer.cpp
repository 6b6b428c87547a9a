// The in-memory PC text page shared by both platforms.
#include "core/screen_buffer.h"

#include <algorithm>

namespace tabulon {

void ScreenBuffer::clear() {
  // Blanks take the current attribute, so its background fills the page.
  for (auto& row : cells_) row.fill(ScreenCell{' ', attribute_});
  row_ = 1;
  column_ = 1;
}

void ScreenBuffer::placeCursor(int row, int column) {
  row_ = std::clamp(row, 1, SCREEN_ROWS);
  // A write may leave the cursor at column 81, where further text is dropped; placing it at 81
  // gives 80, so the next write replaces the last character.
  column_ = std::clamp(column, 1, SCREEN_COLS);
}

void ScreenBuffer::newLine() {
  // The sheet never writes below row 25, so the page does not scroll.
  row_ = std::min(row_ + 1, SCREEN_ROWS);
  column_ = 1;
}

void ScreenBuffer::setCellAttribute(int row, int column, int attribute) {
  if (row < 1 || row > SCREEN_ROWS || column < 1 || column > SCREEN_COLS) return;
  cells_[row - 1][column - 1].attribute = static_cast<unsigned char>(attribute);
}

bool ScreenBuffer::setCellAttributes(int row, int column, int count, int attribute) {
  int first = std::max(column, 1);
  // Column 78 with count 5 gives 80, so three cells change; a count of 0 puts `last` below `first`
  // and returns false.
  int last = std::min(column + count - 1, SCREEN_COLS);
  if (row < 1 || row > SCREEN_ROWS || first > last) return false;
  for (int i = first; i <= last; ++i) {
    cells_[row - 1][i - 1].attribute = static_cast<unsigned char>(attribute);
  }
  return true;
}

// `row` must be 1 to 25; it is not checked here.
std::string ScreenBuffer::rowText(int row) const {
  std::string text;
  text.reserve(SCREEN_COLS);
  for (const ScreenCell& cell : cells_[row - 1]) text.push_back(static_cast<char>(cell.character));
  return text;
}

}  // namespace tabulon
