// The steps INSERT and DELETE share: the row-or-column question, the blanking of a row or a
// column of the sheet in use, and the rewriting of every equation of the sheet in use.
#pragma once

#include <string_view>

namespace tabulon {

enum class RowOrColumn { NONE, ROW, COLUMN };

// Asks the question and takes one key: R or r a row, C or c a column, anything else none. For a
// row or a column, row 1 then shows `working` and the cursor highlight is removed.
RowOrColumn askRowOrColumn(std::string_view question, std::string_view working);

// Rows 1 to maxRow of the column become blank cells.
void blankColumn(int column);
// Columns 1 to maxCol of the row become blank cells.
void blankRow(int row);

// shiftReferences over every cell of the sheet in use, row by row, then redrawCells.
void shiftSheetAndRedraw(char lowLetter, int rowFloor, int colShift, int rowShift);

}  // namespace tabulon
