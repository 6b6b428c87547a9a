// TOTAL and AVERAGE: the equation adding every cell of a range, and that sum over the count.
#include <string>

#include "core/display.h"
#include "core/sheet.h"
#include "edit/ranges.h"
#include "equations/equation_commands.h"
#include "equations/evaluator.h"

namespace tabulon {

void totalCommand() {
  readRange();
  if (rangeRefused) return;
  Cell& cell = cellAt(curCol, curRow);
  cell.text.clear();
  if (cell.isBlank() || cell.isLabel()) cell.format = GENERAL_FORMAT;
  for (int row = startRow; row <= endRow; ++row) {
    for (int column = startCol; column <= endCol; ++column) {
      cell.text += columnLetter(column);
      cell.text += rowText(row);
      cell.text += '+';
      markComputed(column, row);
    }
  }
  cell.text.pop_back();  // the last "+"
  computeCell(curCol, curRow);
}

void averageCommand() {
  totalCommand();
  if (rangeRefused) return;
  const auto count = static_cast<int16_t>((endCol - startCol + 1) * (endRow - startRow + 1));
  Cell& cell = cellAt(curCol, curRow);
  cell.text += "/ " + std::to_string(count);
  computeCell(curCol, curRow);
}

}  // namespace tabulon
