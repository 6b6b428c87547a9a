// Format codes and the text each cell shows: fixed fields, fractions, stamps, bars, labels,
// and numberText, the one full conversion of a number into text.
#pragma once

#include <cstddef>
#include <string>

#include "core/code.h"

namespace tabulon {

constexpr int FIELD_WIDTH = 8;
constexpr int FRACTION_LIMIT = 32767;
constexpr unsigned char BAR_TWO_UNITS = 177;  // ▒
constexpr unsigned char BAR_ONE_UNIT = 221;   // ▌

// A blank or a minus sign, then up to 16 significant digits of the exact single-precision value.
std::string numberText(float x);
// Room for the longest number text: a sign, 16 digits, a point and an exponent E+xxx.
constexpr size_t NUMBER_TEXT_MAX = 24;
// numberText written into `out`, which has room for NUMBER_TEXT_MAX characters; its length.
size_t writeNumberText(float x, char* out);
// A fixed field of 8 characters with `positions` integer places and `decimals` decimals, or the
// overflow text.
std::string fieldText(float x, int positions, int decimals);
// The denominator a fraction code starts from; every code without a meaning of its own (NUL and
// the empty code among them) is shown in thirty-seconds.
int startingDenominator(Code code);
// A fraction starting at `denominator` (a power of two, 2 to 32); faults 6 past FRACTION_LIMIT.
std::string fractionText(float x, int denominator);
// The time ("@", hh:mm:ss) or the date ("D", mm-dd-yy) read from the clock now.
std::string stampText(char code);
// The bar of cell (column, row); continues as label cells into the visible cells to its right.
std::string barText(int column, int row);
// The text of a cell whose code is neither blank nor a label.
std::string cellNumberText(int column, int row);
// Writes the cell's text at the current screen position in the attribute in force.
void renderCellText(int column, int row);

}  // namespace tabulon
