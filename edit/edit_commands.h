// The commands that reshape the sheet: REPLICATE, INSERT, DELETE and BLANK.
#pragma once

namespace tabulon {

// Copies one cell, or a block of cells, into a target range, with Absolute or Relative
// references.
void replicateCommand();
// Puts a blank row or column at the current cell, moving the rest down or right.
void insertCommand();
// Removes the current row or column, moving the rest up or left.
void deleteCommand();
// Makes every cell of a range blank.
void blankCommand();

}  // namespace tabulon
