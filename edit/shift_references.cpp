// shiftReferences: the references inside one equation text moved by a column and a row distance,
// in place and without changing the text's length.
#include <cstddef>
#include <string>
#include <string_view>

#include "cells/numbers.h"
#include "core/sheet.h"
#include "edit/ranges.h"

namespace tabulon {

namespace {

bool isDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

// The row a reference names when its row characters are not two digits: the number they begin
// with (fewer characters where the text ends sooner), or 0 when they begin with none.
double referencedRow(std::string_view rowChars) {
  // A decimal number only: the & of another base begins none.
  if (!rowChars.empty() && rowChars[0] == '&') return 0.0;
  return numericValue(rowChars);
}

// The two characters a shifted row is written as: the last two digits above 9, a "0" and the
// digit from 0 to 9, and a "0" and the last digit for a negative row.
void writeRowText(char* at, size_t room, int row) {
  const int magnitude = row < 0 ? -row : row;
  const char tens = row < 0 ? '0' : static_cast<char>('0' + magnitude / 10 % 10);
  const char units = static_cast<char>('0' + magnitude % 10);
  if (room >= 1) at[0] = tens;
  if (room >= 2) at[1] = units;
}

}  // namespace

void shiftReferences(int column, int row, char lowLetter, int rowFloor, int colShift,
                     int rowShift) {
  if (!inGrid(column, row)) return;
  Cell& cell = cellAt(column, row);
  if (!cell.isEquation()) return;
  std::string& text = cell.text;
  const auto low = static_cast<unsigned char>(lowLetter);
  const auto high = static_cast<unsigned char>(lastColLetter);
  if (high < low) return;  // no letter can be touched
  const unsigned span = high - low;
  const int lastRow = maxRow;
  char* const chars = text.data();
  const size_t length = text.size();
  size_t p = 0;
  while (p < length) {
    const auto ch = static_cast<unsigned char>(chars[p]);
    if (static_cast<unsigned>(ch - low) > span) {
      ++p;
      continue;
    }
    // The new code wraps within the 8-bit character set, whatever the shift.
    if (colShift != 0) chars[p] = static_cast<char>(static_cast<unsigned char>(ch + colShift));
    if (rowShift != 0) {
      if (p + 2 < length && isDigit(chars[p + 1]) && isDigit(chars[p + 2])) {
        // The stored form: two row digits.
        const int n = (chars[p + 1] - '0') * 10 + (chars[p + 2] - '0');
        if (n >= rowFloor && n <= lastRow) writeRowText(chars + p + 1, 2, n + rowShift);
      } else {
        const size_t room = length - p - 1 < 2 ? length - p - 1 : 2;
        const double n = referencedRow(std::string_view(chars + p + 1, room));
        // Only a whole row can lie from rowFloor (at least 1) to maxRow within two characters.
        if (n >= rowFloor && n <= lastRow) {
          writeRowText(chars + p + 1, room, static_cast<int>(n) + rowShift);
        }
      }
    }
    p += 3;
  }
}

}  // namespace tabulon
