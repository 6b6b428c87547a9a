// BLANK: every cell of a range made blank and drawn as it goes.
#include "core/display.h"
#include "core/sheet.h"
#include "edit/edit_commands.h"
#include "edit/ranges.h"

namespace tabulon {

void blankCommand() {
  readRange();
  if (rangeRefused) return;
  // No unhighlightCursor: the main loop paints the highlight again afterwards.
  for (int row = startRow; row <= endRow; ++row) {
    for (int column = startCol; column <= endCol; ++column) {
      cellAt(column, row) = Cell{};
      drawCell(column, row);
    }
  }
}

}  // namespace tabulon
