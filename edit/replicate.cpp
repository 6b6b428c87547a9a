// REPLICATE: one source cell, or a block of source cells, copied over a target range, with the
// references of Relative copies moved by the distance from source to target.
#include "core/display.h"
#include "core/platform.h"
#include "core/prompt.h"
#include "core/sheet.h"
#include "edit/edit_commands.h"
#include "edit/ranges.h"
#include "equations/evaluator.h"

namespace tabulon {

namespace {

// What a source position past the grid supplies: a block of sources can reach beyond row 50 or
// column 26, and such a position reads as a blank cell.
const Cell PAST_THE_GRID{};

const Cell& sourceAt(int column, int row) {
  return inGrid(column, row) ? readCell(column, row) : PAST_THE_GRID;
}

// The target takes the format, the text and the value of the source as they are now.
void copyCell(const Cell& source, Cell& target) {
  if (&source == &target) return;
  target.format = source.format;
  target.text = source.text;  // keeps the target's storage where it is large enough
  target.value = source.value;
}

}  // namespace

void replicateCommand() {
  cellAnswer = promptAnswer("Enter source cell: ");
  parseStartCell();
  const int sourceCol = startCol;
  const int sourceRow = startRow;
  const bool multipleSources = askKey("Multiple source cells? (Y/N): ").capital() == 'Y';
  const bool relative = askKey("(A)bsolute or (R)elative? ").capital() == 'R';
  cellAnswer = promptAnswer("Starting target cell: ");
  parseStartCell();
  cellAnswer = promptAnswer("Ending target cell: ");
  parseEndCell();
  if (rangeRefused) return;

  clearPromptRow();
  platform().writeText("Replicating...");
  unhighlightCursor();

  const int firstCol = startCol;
  const int firstRow = startRow;
  const int lastCol = endCol;
  const int lastRow = endRow;
  const bool stepColumns = multipleSources && firstCol != lastCol;
  const bool stepRows = multipleSources && firstRow != lastRow;
  int fromRow = sourceRow;
  for (int row = firstRow; row <= lastRow; ++row) {
    int fromCol = sourceCol;
    for (int column = firstCol; column <= lastCol; ++column) {
      Cell& target = cellAt(column, row);
      // Read now, so that a cell written earlier in this run is the source of a later copy.
      copyCell(sourceAt(fromCol, fromRow), target);
      if (relative) shiftReferences(column, row, 'A', 1, column - fromCol, row - fromRow);
      if (target.isEquation()) {
        evaluateCell(column, row);
      } else {
        drawCell(column, row);
      }
      if (stepColumns) ++fromCol;
    }
    if (stepRows) ++fromRow;
  }
}

}  // namespace tabulon
