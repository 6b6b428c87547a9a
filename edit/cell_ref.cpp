// parseCellRef: a typed cell address such as a1, A01 or "a 1" read into a column and a row.
#include "cells/numbers.h"
#include "core/sheet.h"
#include "edit/ranges.h"

namespace tabulon {

CellRef parseCellRef(std::string_view text) {
  CellRef cell;
  if (text.empty()) return cell;
  const auto first = static_cast<unsigned char>(text.front());
  cell.column = static_cast<int16_t>(columnOfLetter(first));
  // The row's single value made whole: A2.5000001 reads 2.5 and names row 2.
  cell.row = roundToInt16(numericValue(text.substr(1))).value_or(0);
  return cell;
}

bool isValidCell(const CellRef& cell) {
  return cell.column >= 1 && cell.column <= maxCol && cell.row >= 1 && cell.row <= maxRow;
}

}  // namespace tabulon
