// DELETE: the current row or column removed; the rows below or the columns to the right move
// back by one, the last one in use is left blank, and every equation follows.
#include <utility>

#include "core/sheet.h"
#include "edit/edit_commands.h"
#include "edit/row_column.h"

namespace tabulon {

void deleteCommand() {
  const RowOrColumn choice =
      askRowOrColumn("Delete a (R)ow, (C)olumn, or none (RETURN): ", "Deleting...");
  if (choice == RowOrColumn::COLUMN) {
    // A current column outside the sheet in use (after the sheet shrank under it) touches no
    // cell: the last column in use keeps its contents.
    if (curCol >= 1 && curCol <= maxCol) {
      // From the left, so that every cell is read before it is overwritten.
      for (int column = curCol; column <= maxCol - 1; ++column) {
        for (int row = 1; row <= maxRow; ++row) {
          cellAt(column, row) = std::move(cellAt(column + 1, row));
        }
      }
      blankColumn(maxCol);
    }
    shiftSheetAndRedraw(columnLetter(curCol), 1, -1, 0);
  } else if (choice == RowOrColumn::ROW) {
    if (curRow >= 1 && curRow <= maxRow) {
      for (int column = 1; column <= maxCol; ++column) {
        for (int row = curRow; row <= maxRow - 1; ++row) {
          cellAt(column, row) = std::move(cellAt(column, row + 1));
        }
      }
      blankRow(maxRow);
    }
    shiftSheetAndRedraw('A', curRow, 0, -1);
  }
}

}  // namespace tabulon
