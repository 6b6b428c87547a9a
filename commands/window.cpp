// The WINDOW command and the drawing of its titles.
#include "commands/window.h"

#include "cells/formats.h"
#include "core/display.h"
#include "core/platform.h"
#include "core/prompt.h"
#include "core/sheet.h"

namespace tabulon {

// Sets which title, row 1 or column A, is drawn over the first window row or column, or repaints
// the plain cells when neither is chosen.
void windowCommand() {
  KeyPress key = askKey("Enter (C)olumn, (R)ow, or (space): ");
  titleMode = key.capital();
  if (titleMode != 'C' && titleMode != 'R') {
    titleMode = ' ';
    redrawCells();
    return;
  }
  drawTitles();
}

void drawTitles() {
  Platform& screen = platform();
  titlesPending = false;
  if (titleMode == 'R') {
    screen.placeCursor(3, 1);
    screen.writeText("01");
    for (int i = 1; i <= visCols; ++i) {
      screen.placeCursor(3, CELL_WIDTH * i - 5);
      renderCellText(winLeft + i, 1);
    }
    return;
  }
  if (titleMode != 'C') return;
  // drawHeaders starts at column 3 with three blocks and a blank, so the first column letter sits
  // at column 7 and is overwritten here.
  screen.placeCursor(2, 7);
  screen.writeText("A");
  for (int i = 1; i <= visRows; ++i) {
    screen.placeCursor(2 + i, 4);
    renderCellText(1, winTop + i);
  }
}

}  // namespace tabulon
