// The text a cell shows for its format code, and its writing at the current screen position.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "cells/formats.h"
#include "core/platform.h"
#include "core/sheet.h"

namespace tabulon {

namespace {

// The value as FORMAT would turn it into a label: its number text in 8 characters.
std::string valueAsLabelText(float value) {
  char text[NUMBER_TEXT_MAX];
  size_t length = std::min(writeNumberText(value, text), static_cast<size_t>(FIELD_WIDTH));
  std::string field(static_cast<size_t>(FIELD_WIDTH) - length, ' ');
  field.append(text, length);
  return field;
}

}  // namespace

int startingDenominator(Code code) {
  if (code.empty()) return 32;
  switch (code.character()) {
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

std::string cellNumberText(int column, int row) {
  if (!inGrid(column, row)) return std::string(CELL_WIDTH, ' ');
  const Cell& cell = readCell(column, row);
  Code code = cell.format;
  // A "G" cell follows the global code all the way: a stamp or bar global code shows the stamp
  // or the bar. With the label code it shows its value's number text in 8 characters, the text
  // FORMAT would give it, without faulting and without changing the cell.
  if (code == GENERAL_FORMAT) {
    code = globalFormat;
    if (code == LABEL_FORMAT) return valueAsLabelText(cell.value);
  }
  if (code == 'D' || code == '@') return stampText(code.character());
  if (code == 'B') return barText(column, row);
  if (code == 'I') return fieldText(cell.value, 8, 0);
  // The empty global code is, like NUL, a code without a meaning of its own.
  if (!code.empty() && code.character() >= '0' && code.character() <= '7') {
    int decimals = code.character() - '0';
    return fieldText(cell.value, decimals == 0 ? 7 : 7 - decimals, decimals);
  }
  return fractionText(cell.value, startingDenominator(code));
}

void renderCellText(int column, int row) {
  if (!inGrid(column, row)) return;
  const Cell& cell = readCell(column, row);
  // Blanks and short labels are padded in a buffer on the stack; a long label is written as held.
  char padded[CELL_WIDTH];
  if (cell.isBlank()) {
    std::memset(padded, ' ', CELL_WIDTH);
    platform().writeText(std::string_view(padded, CELL_WIDTH));
  } else if (cell.isLabel()) {
    size_t length = cell.text.size();
    if (length >= static_cast<size_t>(CELL_WIDTH)) {
      platform().writeText(cell.text);
      return;
    }
    std::memcpy(padded, cell.text.data(), length);
    std::memset(padded + length, ' ', CELL_WIDTH - length);
    platform().writeText(std::string_view(padded, CELL_WIDTH));
  } else {
    platform().writeText(cellNumberText(column, row));
  }
}

}  // namespace tabulon
