// Evaluating a cell's equation into its value, and COMPUTE: one row-major pass over the sheet.
#include <bit>
#include <cstdint>

#include "core/display.h"
#include "core/platform.h"
#include "core/prompt.h"
#include "core/sheet.h"
#include "equations/compiled_equation.h"
#include "equations/evaluator.h"

namespace tabulon {

namespace {

// `cell` is the cell at (column, row), found by the caller. Forced inline: COMPUTE runs it for
// every equation, and the call would cost a tenth of its work.
[[gnu::always_inline]] inline void evaluateCellAt(const Cell& cell, int column, int row) {
  // Assigned only once the whole equation is evaluated: a fault leaves the old value. The compiled
  // form gives the value evaluateText would.
  const float value = evaluateCompiled(compiledEquationOf(column, row, cell.text), 0.0f);
  // Only a value that really changes is written, so that a pass changing nothing leaves the
  // sheet unchanged since it was last kept.
  if (std::bit_cast<uint32_t>(value) != std::bit_cast<uint32_t>(cell.value)) {
    setComputedValue(column, row, value);
  }
  if (isVisible(column, row)) drawComputedCell(column, row);  // most cells of a pass are not
}

}  // namespace

void evaluateCell(int column, int row) {
  if (inGrid(column, row)) evaluateCellAt(readCell(column, row), column, row);
}

void computeCell(int column, int row) {
  if (inGrid(column, row) && readCell(column, row).isEquation()) evaluateCell(column, row);
}

void computeCommand() {
  Platform& screen = platform();
  clearPromptRow();
  screen.writeText("Computing...");
  unhighlightCursor();  // so that the cell under the cursor shows its marking too
  // The size is taken once: nothing in the pass changes it.
  const int16_t lastRow = maxRow;
  const int16_t lastCol = maxCol;
  // Each cell is looked at in place; only equations go on to evaluateCell.
  for (int row = 1; row <= lastRow; ++row) {
    for (int column = 1; column <= lastCol; ++column) {
      if (inGrid(column, row)) {
        const Cell& cell = sheet[static_cast<size_t>(column)][static_cast<size_t>(row)];
        if (cell.isEquation()) evaluateCellAt(cell, column, row);
      }
      auto key = screen.pollKey();  // other keys wait for the main loop
      if (key && key->isExtended(scanCodes::END)) return;
    }
  }
}

}  // namespace tabulon
