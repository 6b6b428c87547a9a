// Cells put straight into the sheet, so that a scenario can arrange what a command then works on.
#pragma once

#include <string>

#include "core/sheet.h"

namespace tabulon {

inline void putNumber(int column, int row, float value, char format = GENERAL_FORMAT) {
  Cell& cell = cellAt(column, row);
  cell.format = format;
  cell.text.clear();
  cell.value = value;
}

inline void putEquation(int column, int row, const std::string& text, float value,
                        char format = GENERAL_FORMAT) {
  Cell& cell = cellAt(column, row);
  cell.format = format;
  cell.text = text;
  cell.value = value;
}

inline void putLabel(int column, int row, const std::string& text) {
  Cell& cell = cellAt(column, row);
  cell.format = LABEL_FORMAT;
  cell.text = text;
  cell.value = 0.0f;
}

// Screen row and first column of a cell in the unscrolled window.
inline int screenRowOf(int row) {
  return row + 2;
}
inline int screenColumnOf(int column) {
  return 9 * column - 5;
}

}  // namespace tabulon
