// EQUATION: a typed equation stored in the current cell and evaluated at once.
#include <string>

#include "core/display.h"
#include "core/prompt.h"
#include "core/sheet.h"
#include "equations/equation_commands.h"
#include "equations/evaluator.h"

namespace tabulon {

void equationCommand() {
  std::string answer = promptAnswer("Enter equation: ");
  Cell& cell = cellAt(curCol, curRow);
  // An empty answer is stored too: it turns the cell into a plain number.
  cell.text = normalizeEquation(answer);
  if (cell.isBlank() || cell.isLabel()) cell.format = GENERAL_FORMAT;
  computeCell(curCol, curRow);  // a fault keeps the new text with the old value
  drawCell(curCol, curRow);
}

}  // namespace tabulon
