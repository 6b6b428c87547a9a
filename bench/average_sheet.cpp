// The averages sheet for Tabulon's grid and as sc's commands.
#include "bench/average_sheet.h"

#include "core/sheet.h"
#include "equations/evaluator.h"

namespace tabulon::bench {

namespace {

// The reference of (column, row) in Tabulon's notation and in sc's, whose rows count from 0.
std::string reference(int column, int row) {
  return std::string(1, columnLetter(column)) + rowText(row);
}
std::string scReference(int column, int row) {
  return std::string(1, columnLetter(column)) + std::to_string(row - 1);
}

// The two cells a cell below row 1 averages: the one above, and the one to the left, which for
// column A is the last cell of the row above.
struct Neighbours {
  int aboveColumn, aboveRow, leftColumn, leftRow;
};
Neighbours neighboursOf(int column, int row) {
  if (column == 1) return {column, row - 1, GRID_COLS, row - 1};
  return {column, row - 1, column - 1, row};
}

bool holdsTheTotal(int column, int row) {
  return column == GRID_COLS && row == GRID_ROWS;
}

}  // namespace

std::string wholeGridTotal() {
  std::string text;
  for (int row = 1; row <= GRID_ROWS; ++row) {
    for (int column = 1; column <= GRID_COLS; ++column) text += reference(column, row) + '+';
  }
  text.pop_back();
  return text;
}

void fillSheetWithAverages() {
  const std::string total = wholeGridTotal();
  for (int row = 1; row <= GRID_ROWS; ++row) {
    for (int column = 1; column <= GRID_COLS; ++column) {
      Cell& cell = cellAt(column, row);
      cell.format = GENERAL_FORMAT;
      if (row == 1) {
        cell.value = static_cast<float>(column);
        continue;
      }
      const Neighbours n = neighboursOf(column, row);
      cell.text = holdsTheTotal(column, row) ? total
                                             : "(" + reference(n.aboveColumn, n.aboveRow) + "+" +
                                                   reference(n.leftColumn, n.leftRow) + ")/2";
      cell.value = evaluateText(cell.text, 0.0f);
    }
  }
}

std::string scAverageSheetText() {
  std::string text;
  for (int row = 1; row <= GRID_ROWS; ++row) {
    for (int column = 1; column <= GRID_COLS; ++column) {
      text += "let " + scReference(column, row) + " = ";
      if (row == 1) {
        text += std::to_string(column);
      } else if (holdsTheTotal(column, row)) {
        text += "@sum(A0:" + scReference(GRID_COLS, GRID_ROWS - 1) + ")+@sum(A" +
                std::to_string(GRID_ROWS - 1) + ":" + scReference(GRID_COLS - 1, GRID_ROWS) + ")";
      } else {
        const Neighbours n = neighboursOf(column, row);
        text += "(" + scReference(n.aboveColumn, n.aboveRow) + "+" +
                scReference(n.leftColumn, n.leftRow) + ")/2";
      }
      text += "\n";
    }
  }
  return text;
}

}  // namespace tabulon::bench
