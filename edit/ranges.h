// Cell and range input: the typed form of a cell address and the range dialogue, with its
// results shared by the commands that act on a range; and the rewriting of the references inside
// an equation that REPLICATE, INSERT and DELETE share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon {

// Typed as the whole answer to the ending-cell question, refuses the range without a message.
constexpr char CANCEL_CHAR = static_cast<char>(191);  // ┐

// A cell address as typed: the first character names the column, the rest the row.
struct CellRef {
  int16_t column = 0;
  int16_t row = 0;  // 0 too when the row does not fit 16 bits
  bool operator==(const CellRef&) const = default;
};

// The column is the first character's code with bit 5 cleared, minus 64 ("a" and "A" are 1);
// the row is the numeric value of the rest, rounded half to even. Checks nothing else.
CellRef parseCellRef(std::string_view text);

// True when the cell lies inside the sheet in use.
bool isValidCell(const CellRef& cell);

// Results of the range dialogue, kept until the next one.
inline int16_t startCol = 0;
inline int16_t startRow = 0;
inline int16_t endCol = 0;
inline int16_t endRow = 0;
inline bool rangeRefused = false;  // set by every ending-cell parse
inline std::string cellAnswer;     // the answer to the last cell question, as read

// askStartCell, then askEndCell. Callers do nothing further when rangeRefused is set.
void readRange();
// Asks for the starting cell and parses it.
void askStartCell();
// Takes cellAnswer as the starting cell (empty: the current cell). A cell outside the sheet is
// warned about and the starting question asked again, until an answer is taken.
void parseStartCell();
// Asks for the ending cell, showing the previous answer in front of the question, and parses it.
void askEndCell();
// Takes cellAnswer as the ending cell (empty: the current cell; CANCEL_CHAR: refused), asking
// again after a cell outside the sheet, and refuses a range that ends above or left of its start.
void parseEndCell();

// Rewrites the references inside the equation of cell (column, row) in place: every character from
// lowLetter to lastColLetter is a reference letter and gets colShift added to its code; its row,
// read from the two characters after it, gets rowShift added when it lies from rowFloor to
// maxRow. The text keeps its length; value and format are never touched; cells that hold no
// equation are left alone. A letter or row shifted off the sheet is written all the same.
void shiftReferences(int column, int row, char lowLetter, int rowFloor, int colShift, int rowShift);

}  // namespace tabulon
