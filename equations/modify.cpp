// MODIFY: a typed equation fragment folded into the value of every number cell of a range.
#include <string>

#include "core/display.h"
#include "core/platform.h"
#include "core/prompt.h"
#include "core/sheet.h"
#include "edit/ranges.h"
#include "equations/equation_commands.h"
#include "equations/evaluator.h"

namespace tabulon {

void modifyCommand() {
  const std::string fragment = normalizeEquation(promptAnswer("finish equation: "));
  readRange();
  if (rangeRefused) return;
  clearPromptRow();
  platform().writeText("Modifying...");
  unhighlightCursor();
  for (int row = startRow; row <= endRow; ++row) {
    for (int column = startCol; column <= endCol; ++column) {
      Cell& cell = cellAt(column, row);
      if (!cell.isNumber()) continue;  // blanks, labels and equations stay as they are
      // The cell's value is level 1's start, so the fragment continues it: *1.05, /2, +B01.
      cell.value = evaluateText(fragment, cell.value);
      drawComputedCell(column, row);
    }
  }
}

}  // namespace tabulon
