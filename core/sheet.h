// The one worksheet and the shared state every command reads and writes: the cell grid, its size,
// the cursor, the window onto the grid and the sheet-wide settings.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/code.h"

namespace tabulon {

constexpr int16_t GRID_COLS = 26;  // column capacity
constexpr int16_t GRID_ROWS = 50;  // row capacity
constexpr int16_t VIEW_COLS = 8;   // most columns the window shows
constexpr int16_t VIEW_ROWS = 22;  // most rows the window shows
constexpr int16_t CELL_WIDTH = 9;  // screen columns of one cell
constexpr int LABEL_PIECE = 9;     // characters of a label held by one cell

// Format codes with a meaning of their own; the number codes are listed with the cell texts. A
// cell is blank exactly when its code is empty: the code NUL is a number code like any other.
constexpr Code BLANK_FORMAT{};
constexpr char LABEL_FORMAT = '!';
constexpr char GENERAL_FORMAT = 'G';

struct Cell {
  float value = 0.0f;
  std::string text;            // a label piece, or an equation; empty for a plain number
  Code format = BLANK_FORMAT;  // one code, or empty for a blank cell

  bool isBlank() const { return format.empty(); }
  bool isLabel() const { return format == LABEL_FORMAT; }
  bool isEquation() const { return !isBlank() && !isLabel() && !text.empty(); }
  bool isNumber() const { return !isBlank() && !isLabel() && text.empty(); }
};

// Indexed [column][row]; index 0 of both exists but holds no user data.
using Sheet = std::array<std::array<Cell, GRID_ROWS + 1>, GRID_COLS + 1>;

namespace sheet_storage {
inline Sheet cells;
// Per cell, the times it was handed out for changing anything but its computed value.
inline std::array<std::array<uint32_t, GRID_ROWS + 1>, GRID_COLS + 1> versions{};
}  // namespace sheet_storage

// The grid, read only: every change to a cell goes through cellAt or setComputedValue, which
// count it.
inline const Sheet& sheet = sheet_storage::cells;

// Counts the times a cell was handed out for changing; the kept sheet compares it with the count
// at the last SAVE, LOAD or start, so that the sheet need not be written out to be compared.
inline uint64_t cellChangeCount = 0;

inline int16_t maxCol = GRID_COLS;
inline int16_t maxRow = GRID_ROWS;
inline int16_t visCols = VIEW_COLS;
inline int16_t visRows = VIEW_ROWS;
inline char lastColLetter = 'Z';

inline int16_t curCol = 1;
inline int16_t curRow = 1;
inline int16_t winLeft = 0;
inline int16_t winTop = 0;
inline int16_t cursorScreenRow = 0;  // 0 until the first highlight is painted
inline int16_t cursorScreenCol = 0;

inline Code titleMode = ' ';  // ' ' none, 'R' title row, 'C' title column; any other: none
inline bool titlesPending = false;
inline char jumpDir = '\0';  // '\0' never set, ' ' stay, 'C' down the column, 'R' along the row

inline Code globalFormat = '2';
inline std::string boldMode = "ON";
inline std::string defaultFile = "SAVED";
inline int16_t printerWidth = 80;
inline std::string printerDevice = "lpt1:";

// The cell at (column, row), to be changed; both must lie within the grid, which callers
// guarantee. Counts a change of the sheet and a new version of the cell, which is how compiled
// equations learn that a text may have changed: so a reference it returns is used at once and
// taken again after anything that evaluates.
Cell& cellAt(int column, int row);
// Stores the value an evaluation gave cell (column, row): a change of the sheet, but the same
// version of the cell.
void setComputedValue(int column, int row, float value);
// The version of cell (column, row), which changes whenever cellAt hands the cell out.
inline uint32_t cellVersion(int column, int row) {
  return sheet_storage::versions[static_cast<size_t>(column)][static_cast<size_t>(row)];
}
// The cell at (column, row), to be read; both must lie within the grid.
const Cell& readCell(int column, int row);

// True when the grid position lies within the fixed storage (0..GRID_COLS, 0..GRID_ROWS).
constexpr bool inGrid(int column, int row) {
  return column >= 0 && column <= GRID_COLS && row >= 0 && row <= GRID_ROWS;
}

// True when cell (column, row) lies inside the visible window. Inline: COMPUTE asks it of every
// equation.
inline bool isVisible(int column, int row) {
  return winLeft < column && column <= winLeft + visCols && winTop < row && row <= winTop + visRows;
}

// The letter naming a column (1 is "A").
constexpr char columnLetter(int column) {
  return static_cast<char>(64 + column);
}

// The column a typed first character names, lower case counting as capital: bit 5 is cleared
// and 64 taken off, so a character that is no letter gives a column outside 1 to 26.
constexpr int columnOfLetter(unsigned char character) {
  return (character & ~0x20) - 64;
}

// A row written with two digits, "01" to "50"; a larger row keeps its last two digits.
std::string rowText(int row);

// Empties every cell and puts every setting, the size, the cursor and the window back to their
// initial values.
void resetSheetState();

// Brings the window sizes and lastColLetter in line with maxRow and maxCol, cutting a size above
// the capacity with a message on row 1.
void applySheetSize();

}  // namespace tabulon
