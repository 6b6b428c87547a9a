// Label and value entry into the current cell.
#include "cells/entry.h"

#include <string>

#include "cells/numbers.h"
#include "core/display.h"
#include "core/prompt.h"
#include "core/sheet.h"

namespace tabulon {

void labelEntry() {
  std::string line = promptLine("Label: ");
  if (line.empty()) return;
  for (;;) {
    Cell& cell = cellAt(curCol, curRow);
    cell.format = LABEL_FORMAT;
    cell.value = 0.0f;
    cell.text = line.substr(0, LABEL_PIECE);
    drawCell(curCol, curRow);
    if (line.size() <= static_cast<size_t>(LABEL_PIECE)) return;
    line.erase(0, LABEL_PIECE);
    if (curCol >= winLeft + visCols) return;  // the rest lies beyond the window and is dropped
    ++curCol;
  }
}

void valueEntry() {
  const int column = curCol;
  const int row = curRow;
  std::string answer = promptAnswer("Value: ");
  if (answer.empty()) return;
  float value = parseNumber(answer);  // a fault leaves the cell unchanged
  Cell& cell = cellAt(column, row);
  cell.value = value;
  cell.text.clear();
  if (cell.isBlank() || cell.isLabel()) cell.format = GENERAL_FORMAT;
  drawCell(column, row);
}

}  // namespace tabulon
