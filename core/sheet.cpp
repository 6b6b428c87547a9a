// The shared state: reset at start-up, and the size rules of applySheetSize.
#include "core/sheet.h"

#include <cassert>

#include "cells/formats.h"
#include "core/platform.h"
#include "core/prompt.h"

namespace tabulon {

Cell& cellAt(int column, int row) {
  assert(inGrid(column, row));
  ++cellChangeCount;
  ++sheet_storage::versions[column][row];
  return sheet_storage::cells[column][row];
}

void setComputedValue(int column, int row, float value) {
  assert(inGrid(column, row));
  ++cellChangeCount;
  sheet_storage::cells[column][row].value = value;
}

const Cell& readCell(int column, int row) {
  assert(inGrid(column, row));
  return sheet[column][row];
}

std::string rowText(int row) {
  std::string digits = std::to_string(row);
  if (row >= 0 && row < 10) return "0" + digits;
  return digits.substr(digits.size() - 2);
}

void resetSheetState() {
  for (auto& column : sheet_storage::cells) column.fill(Cell{});
  for (auto& column : sheet_storage::versions) {
    for (uint32_t& version : column) ++version;
  }
  ++cellChangeCount;
  maxCol = GRID_COLS;
  maxRow = GRID_ROWS;
  visCols = VIEW_COLS;
  visRows = VIEW_ROWS;
  lastColLetter = columnLetter(GRID_COLS);
  curCol = 1;
  curRow = 1;
  winLeft = 0;
  winTop = 0;
  cursorScreenRow = 0;
  cursorScreenCol = 0;
  titleMode = ' ';
  titlesPending = false;
  jumpDir = '\0';
  globalFormat = '2';
  boldMode = "ON";
  defaultFile = "SAVED";
  printerWidth = 80;
  printerDevice = "lpt1:";
}

void applySheetSize() {
  bool cut = false;
  // A size below 1 would leave no cell to stand on; it is taken as 1.
  if (maxRow < 1) maxRow = 1;
  if (maxCol < 1) maxCol = 1;
  if (maxRow > GRID_ROWS) {
    maxRow = GRID_ROWS;
    cut = true;
  }
  if (maxCol > GRID_COLS) {
    maxCol = GRID_COLS;
    cut = true;
  }
  visRows = maxRow < VIEW_ROWS ? maxRow : VIEW_ROWS;
  visCols = maxCol < VIEW_COLS ? maxCol : VIEW_COLS;
  lastColLetter = columnLetter(maxCol);
  if (!cut) return;
  clearPromptRow();
  platform().beep();
  // Each size as PRINT writes a number: a blank or sign, the digits, one blank.
  platform().writeText("MAXIMUM MATRIX SIZE IS" + numberText(maxRow) + " BY" + numberText(maxCol) +
                       " ");
  platform().pause(Pause::SIZE_MESSAGE);
}

}  // namespace tabulon
