// The text a cell shows for its format code, and its writing at the current screen position.
#include <string>

#include "cells/formats.h"
#include "core/platform.h"
#include "core/sheet.h"

namespace tabulon {

namespace {

// The denominator a fraction code starts from; every code without a meaning of its own is
// shown in thirty-seconds.
int startingDenominator(char code) {
  switch (code) {
    case 'H':
      return 2;
    case 'F':
    case 'Q':
      return 4;
    case 'E':
      return 8;
    case 'S':
      return 16;
    default:
      return 32;
  }
}

// The value as FORMAT would turn it into a label: its number text in 8 characters.
std::string valueAsLabelText(float value) {
  std::string text = numberText(value).substr(0, FIELD_WIDTH);
  return std::string(static_cast<size_t>(FIELD_WIDTH) - text.size(), ' ') + text;
}

}  // namespace

std::string cellNumberText(int column, int row) {
  if (!inGrid(column, row)) return std::string(CELL_WIDTH, ' ');
  const Cell& cell = cellAt(column, row);
  char code = cell.format;
  // A "G" cell follows the global code all the way: a stamp or bar global code shows the stamp
  // or the bar. With the label code it shows its value's number text in 8 characters, the text
  // FORMAT would give it, without faulting and without changing the cell.
  if (code == GENERAL_FORMAT) {
    code = globalFormat;
    if (code == LABEL_FORMAT) return valueAsLabelText(cell.value);
  }
  if (code == 'D' || code == '@') return stampText(code);
  if (code == 'B') return barText(column, row);
  if (code == 'I') return fieldText(cell.value, 8, 0);
  if (code >= '0' && code <= '7') {
    int decimals = code - '0';
    return fieldText(cell.value, decimals == 0 ? 7 : 7 - decimals, decimals);
  }
  return fractionText(cell.value, startingDenominator(code));
}

void renderCellText(int column, int row) {
  if (!inGrid(column, row)) return;
  const Cell& cell = cellAt(column, row);
  if (cell.isBlank()) {
    platform().writeText(std::string(CELL_WIDTH, ' '));
  } else if (cell.isLabel()) {
    std::string text = cell.text;
    if (text.size() < static_cast<size_t>(CELL_WIDTH)) text.append(CELL_WIDTH - text.size(), ' ');
    platform().writeText(text);
  } else {
    platform().writeText(cellNumberText(column, row));
  }
}

}  // namespace tabulon
