// INSERT: a blank row or column at the current cell; the rows below or the columns to the right
// move on by one, the last one in use is pushed off the sheet, and every equation follows.
#include <utility>

#include "core/sheet.h"
#include "edit/edit_commands.h"
#include "edit/row_column.h"

namespace tabulon {

void insertCommand() {
  const RowOrColumn choice =
      askRowOrColumn("Insert a (R)ow, (C)olumn, or none (RETURN): ", "Inserting...");
  if (choice == RowOrColumn::COLUMN) {
    // A current column outside the sheet in use (after the sheet shrank under it) touches no
    // cell: nothing beyond maxCol is ever moved or blanked.
    if (curCol >= 1 && curCol <= maxCol) {
      // From the right, so that every cell is read before it is overwritten.
      for (int column = maxCol - 1; column >= curCol; --column) {
        for (int row = 1; row <= maxRow; ++row) {
          cellAt(column + 1, row) = std::move(cellAt(column, row));
        }
      }
      blankColumn(curCol);
    }
    shiftSheetAndRedraw(columnLetter(curCol), 1, 1, 0);
  } else if (choice == RowOrColumn::ROW) {
    if (curRow >= 1 && curRow <= maxRow) {
      for (int column = 1; column <= maxCol; ++column) {
        for (int row = maxRow - 1; row >= curRow; --row) {
          cellAt(column, row + 1) = std::move(cellAt(column, row));
        }
      }
      blankRow(curRow);
    }
    shiftSheetAndRedraw('A', curRow, 0, 1);
  }
}

}  // namespace tabulon
