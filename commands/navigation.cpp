// Cursor movement beyond the window: the clamps, the scroll, GOTO, JUMP and the step after entry.
#include "commands/navigation.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cells/numbers.h"
#include "core/display.h"
#include "core/platform.h"
#include "core/prompt.h"
#include "core/sheet.h"

namespace tabulon {

void moveCursorTo(int row, int column) {
  Platform& screen = platform();
  if (row < 1) {
    row = 1;
    screen.beep();
  }
  if (column < 1) {
    column = 1;
    screen.beep();
  }
  if (row > maxRow) {
    row = maxRow;
    screen.beep();
  }
  if (column > maxCol) {
    column = maxCol;
    screen.beep();
  }
  curRow = static_cast<int16_t>(row);
  curCol = static_cast<int16_t>(column);
  unhighlightCursor();
  if (!isVisible(curCol, curRow)) scrollTo();
}

void scrollTo() {
  int top = curRow - 1;
  if (titleMode == 'R' && top > 0) --top;
  int left = curCol - 1;
  if (titleMode == 'C' && left > 0) --left;
  if (top > maxRow - visRows) top = std::max(maxRow - visRows, 0);
  if (left > maxCol - visCols) left = std::max(maxCol - visCols, 0);
  winTop = static_cast<int16_t>(top);
  winLeft = static_cast<int16_t>(left);
  redrawScreen();
}

void advanceCursor() {
  if (jumpDir == 'C' && curRow - winTop < visRows) ++curRow;
  if (jumpDir == 'R' && curCol - winLeft < visCols) ++curCol;
  unhighlightCursor();
}

void gotoCommand() {
  std::string answer = promptAnswer("Goto: ");
  if (answer.empty()) return;
  int column = columnOfLetter(static_cast<unsigned char>(answer[0]));
  // The row is read as a single, then made whole; a row beyond 16 bits is clamped like any
  // other row out of range.
  float value = numericValue(std::string_view(answer).substr(1));
  int row = 0;
  if (auto whole = roundToInt16(value)) {
    row = *whole;
  } else {
    row = value < 0 ? -32768 : 32767;
  }
  moveCursorTo(row, column);
}

void jumpCommand() {
  KeyPress key = askKey("Enter (C)olumn, (R)ow, or (space): ");
  char letter = key.capital();
  jumpDir = (letter == 'C' || letter == 'R') ? letter : ' ';
}

}  // namespace tabulon
