// The row-or-column question of INSERT and DELETE, the blanking of a row or column of the sheet
// in use, and the rewriting of every equation in it.
#include "edit/row_column.h"

#include "core/display.h"
#include "core/platform.h"
#include "core/prompt.h"
#include "core/sheet.h"
#include "edit/ranges.h"

namespace tabulon {

RowOrColumn askRowOrColumn(std::string_view question, std::string_view working) {
  const char key = askKey(question).capital();
  RowOrColumn choice = RowOrColumn::NONE;
  if (key == 'R') choice = RowOrColumn::ROW;
  if (key == 'C') choice = RowOrColumn::COLUMN;
  if (choice == RowOrColumn::NONE) return choice;
  clearPromptRow();
  platform().writeText(working);
  unhighlightCursor();
  return choice;
}

void blankColumn(int column) {
  for (int row = 1; row <= maxRow; ++row) cellAt(column, row) = Cell{};
}

void blankRow(int row) {
  for (int column = 1; column <= maxCol; ++column) cellAt(column, row) = Cell{};
}

void shiftSheetAndRedraw(char lowLetter, int rowFloor, int colShift, int rowShift) {
  for (int row = 1; row <= maxRow; ++row) {
    for (int column = 1; column <= maxCol; ++column) {
      shiftReferences(column, row, lowLetter, rowFloor, colShift, rowShift);
    }
  }
  redrawCells();
}

}  // namespace tabulon
