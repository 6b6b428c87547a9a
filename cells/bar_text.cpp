// barText: a bar of block characters whose length is the cell's value times its left
// neighbour's, continued as label cells into the visible cells to its right.
#include <string>

#include "cells/formats.h"
#include "cells/numbers.h"
#include "core/faults.h"
#include "core/sheet.h"

namespace tabulon {

namespace {

std::string piece(const std::string& bar, size_t start) {
  std::string text = bar.substr(start, LABEL_PIECE);
  text.append(static_cast<size_t>(LABEL_PIECE) - text.size(), ' ');
  return text;
}

}  // namespace

std::string barText(int column, int row) {
  if (!inGrid(column, row)) return std::string(LABEL_PIECE, ' ');
  float left = inGrid(column - 1, row) ? readCell(column - 1, row).value : 0.0f;
  float product = readCell(column, row).value * left;
  std::optional<int16_t> length = roundToInt16(product);
  if (!length) raiseFault(faultCodes::OVERFLOW, faultLines::BAR_LENGTH_TOO_LARGE);
  if (*length < 0) raiseFault(faultCodes::ILLEGAL_FUNCTION_CALL, faultLines::BAR_LENGTH_NEGATIVE);

  std::string bar(static_cast<size_t>(*length / 2), static_cast<char>(BAR_TWO_UNITS));
  if (*length % 2 != 0) bar += static_cast<char>(BAR_ONE_UNIT);

  // Each further piece of 9 becomes a label cell, but never beyond the window's last column.
  int lastColumn = winLeft + visCols;
  size_t start = 0;
  for (int next = column + 1; bar.size() - start >= 10; ++next) {
    start += LABEL_PIECE;
    if (next > lastColumn || !inGrid(next, row)) break;
    // Written only when it differs, so that drawing the bar again changes nothing.
    std::string text = piece(bar, start);
    if (const Cell& shown = readCell(next, row); shown.isLabel() && shown.text == text) continue;
    Cell& continuation = cellAt(next, row);
    continuation.format = LABEL_FORMAT;
    continuation.text = std::move(text);
  }
  return piece(bar, 0);
}

}  // namespace tabulon
