// The equation language and its evaluation: the stored form of a typed equation, the strict
// left-to-right evaluator in single precision, and COMPUTE, which recomputes the whole sheet.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon {

// Deepest evaluator level: level 1 is the equation itself, so at most 9 groups are open at once.
constexpr int16_t MAX_LEVEL = 10;
// The characters that continue a number once it has started at a digit or ".".
constexpr std::string_view NUMBER_CHARS = "0123456789. /";

// The stored form of a typed equation: every code from 97 upwards with bit 5 cleared (letters in
// upper case), and a "0" put in front of the character after a column letter of the sheet in use
// when the character after that one is no digit (so a1 becomes A01). Reads lastColLetter.
std::string normalizeEquation(std::string_view typed);

// The result of `text` evaluated strictly from left to right, level 1 starting from `start` with
// "+" in force. Every step is rounded to single precision. Raises ArithmeticFault: 11 on a zero
// divisor, 6 when a result is too large for single precision.
float evaluateText(std::string_view text, float start);

// Evaluates the cell's own text into its value, then draws and marks it. On a fault the value
// is left as it was.
void evaluateCell(int column, int row);
// evaluateCell for an equation cell; any other cell is left alone, undrawn.
void computeCell(int column, int row);

// COMPUTE: one row-major pass of computeCell over the sheet in use; End stops it.
void computeCommand();

}  // namespace tabulon
