// The one reading of an equation text, shared by its evaluation and its compiling: which runs of
// characters make references, numbers, operators and groups, and the level arithmetic they drive.
#pragma once

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "cells/numbers.h"
#include "core/faults.h"
#include "core/sheet.h"
#include "equations/evaluator.h"

namespace tabulon::equation_scan {

// Each float operation must round to single precision, with no wider intermediate.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must be evaluated in single precision");

enum class Operator : uint8_t { NONE, ADD, SUBTRACT, MULTIPLY, DIVIDE };
static_assert(Operator{} == Operator::NONE, "a zeroed operator entry must read as none");

// Deepest level a run of stray ")" is counted to; keeps the 16-bit level from wrapping.
constexpr int16_t LOWEST_LEVEL = std::numeric_limits<int16_t>::min() + 1;

// The levels of one evaluation.
//
// Levels 0 to MAX_LEVEL have their entries in `acc` and `pendingOp`. The current level's running
// result and operator live in `result` and `op` while the evaluation is at that level, so that
// the common path works on locals; its entry is written when "(" or ")" leaves it and read back
// when the evaluation returns to it.
//
// Levels outside the stacks: a "(" that would open level MAX_LEVEL + 1 is fault 6 (the stacks
// overflow). A ")" at level 0 takes the level below 0; those levels are counted, so that "(" finds
// its way back to level 0, but they hold nothing: their operators and operands are ignored. Level
// 0 and below never reach the result, so this only keeps storage in bounds.
struct Levels {
  explicit Levels(float start) : result(start) {}
  int16_t level = 1;
  float result;
  Operator op = Operator::ADD;
  // All 0 and NONE at the start, which only level 0's entries are read as (level 0 starts from 0
  // with no operator): an entry above it is written when "(" leaves its level, before anything
  // reads it, and level 1's also when ")" leaves it. No "(" leaves level MAX_LEVEL, so it keeps
  // no operator.
  std::array<float, MAX_LEVEL + 1> acc{};
  std::array<Operator, MAX_LEVEL> pendingOp{};

  // Level 1's result, whatever level the evaluation ended at.
  float finalResult() const { return level == 1 ? result : acc[1]; }
};

// `left` combined with `right` by `op` (not NONE), rounded to single precision. Raises fault 11
// on a zero divisor and 6 on a result too large. Forced inline, as are the steps of the common
// path below, so that the evaluation's state stays in registers; called out of line they would
// pass it through memory at every step.
[[gnu::always_inline]] inline float combined(Operator op, float left, float right) {
  float result = 0.0f;
  // Tested in turn rather than switched on: a run of one operator, the usual case, then costs
  // one well-predicted branch.
  if (op == Operator::ADD) {
    result = left + right;
  } else if (op == Operator::SUBTRACT) {
    result = left - right;
  } else if (op == Operator::MULTIPLY) {
    result = left * right;
  } else {
    if (right == 0.0f) {
      raiseArithmeticFault(faultCodes::DIVISION_BY_ZERO, faultLines::EVALUATE_DIVISION_BY_ZERO);
    }
    result = left / right;
  }
  if (!std::isfinite(result)) {
    raiseArithmeticFault(faultCodes::OVERFLOW, faultLines::EVALUATE_OVERFLOW);
  }
  return result;
}

[[gnu::always_inline]] inline void applyOperator(Levels& e, float operand) {
  if (e.op == Operator::NONE) return;  // no operator yet at this level
  e.result = combined(e.op, e.result, operand);
}

inline bool levelIsStored(int16_t level) {
  return level >= 0;  // the upper bound is kept by openGroup
}

inline void setOperator(Levels& e, Operator op) {
  if (levelIsStored(e.level)) e.op = op;
}

inline void openGroup(Levels& e) {
  if (e.level >= MAX_LEVEL) {
    raiseArithmeticFault(faultCodes::OVERFLOW, faultLines::EVALUATE_OVERFLOW);
  }
  if (levelIsStored(e.level)) {
    e.acc[e.level] = e.result;
    e.pendingOp[e.level] = e.op;
  }
  ++e.level;
  e.result = 0.0f;
  e.op = levelIsStored(e.level) ? Operator::ADD : Operator::NONE;
}

inline void closeGroup(Levels& e) {
  const float operand = e.result;
  // The closed level keeps its result: level 1's is returned whatever level the scan ends at.
  if (levelIsStored(e.level)) e.acc[e.level] = e.result;
  if (e.level > LOWEST_LEVEL) --e.level;
  if (!levelIsStored(e.level)) {
    e.op = Operator::NONE;
    return;
  }
  e.result = e.acc[e.level];
  e.op = e.pendingOp[e.level];
  applyOperator(e, operand);
}

inline bool isDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

// What each character does to the scan, looked up once per character.
enum class CharClass : uint8_t {
  IGNORED,
  LETTER,
  NUMBER_START,
  ADD,
  SUBTRACT,
  MULTIPLY,
  DIVIDE,
  OPEN,
  CLOSE
};

inline constexpr std::array<CharClass, 256> CHAR_CLASSES = [] {
  std::array<CharClass, 256> classes{};
  for (int ch = 'A'; ch <= 'Z'; ++ch) classes[ch] = CharClass::LETTER;
  for (int ch = '0'; ch <= '9'; ++ch) classes[ch] = CharClass::NUMBER_START;
  classes['.'] = CharClass::NUMBER_START;
  classes['+'] = CharClass::ADD;
  classes['-'] = CharClass::SUBTRACT;
  classes['*'] = CharClass::MULTIPLY;
  classes['/'] = CharClass::DIVIDE;
  classes['('] = CharClass::OPEN;
  classes[')'] = CharClass::CLOSE;
  return classes;
}();

inline constexpr std::array<bool, 256> NUMBER_CHAR_TABLE = [] {
  std::array<bool, 256> table{};
  for (char ch : NUMBER_CHARS) table[static_cast<unsigned char>(ch)] = true;
  return table;
}();

inline bool isNumberChar(char ch) {
  return NUMBER_CHAR_TABLE[static_cast<unsigned char>(ch)];
}

// Digits a run may have to be read as a whole number directly: every such number is exact in
// single precision, so the result is the one parseNumber gives.
constexpr size_t EXACT_DIGITS = 7;

// The row of a reference whose row characters are not two digits: one digit ("A5" at the end or
// before a non-digit), blanks, a sign or a point ("A 5", "A-5", "A.5"), read as a number and
// rounded.
inline int unusualRow(std::string_view rowChars) {
  return roundToInt16(numericValue(rowChars)).value_or(-1);
}

// Reads the reference whose letter is at `pos` and returns the position of its last character.
template <typename Sink>
[[gnu::always_inline]] inline size_t scanReference(std::string_view text, size_t pos, Sink& sink) {
  const int column = text[pos] - 64;
  const size_t rowStart = pos + 1;
  const size_t afterFirst = rowStart + 1;
  if (afterFirst < text.size() && isDigit(text[rowStart]) && isDigit(text[afterFirst])) {
    // The stored form: a letter and two digits.
    sink.reference(column, (text[rowStart] - '0') * 10 + (text[afterFirst] - '0'));
    return pos + 2;
  }
  // Two row characters when the second is a digit or lies past the end, else one.
  const size_t rowLength = afterFirst >= text.size() || isDigit(text[afterFirst]) ? 2 : 1;
  const std::string_view rowChars = text.substr(rowStart, rowLength);  // as many as remain
  sink.reference(column, unusualRow(rowChars));
  return pos + rowLength;
}

// Reads the number starting at `pos` and returns the position of its last character.
template <typename Sink>
inline size_t scanNumber(std::string_view text, size_t pos, Sink& sink) {
  size_t end = pos;
  int whole = 0;
  while (end < text.size() && isDigit(text[end]) && end - pos < EXACT_DIGITS) {
    whole = whole * 10 + (text[end] - '0');
    ++end;
  }
  // A run starting at "." reads no digit here and ends at that "."'s, a number character.
  if (end == text.size() || !isNumberChar(text[end])) {
    sink.number(static_cast<float>(whole));  // a plain whole number, such as a shifted row
  } else {
    while (end < text.size() && isNumberChar(text[end])) ++end;
    sink.numberText(text.substr(pos, end - pos));
  }
  return end - 1;
}

// One left-to-right scan of `text`, one character at a time, telling the sink each element:
// reference(column, row), number(value), numberText(run) for a run parseNumber must read,
// setOperator(op), openGroup() and closeGroup(). The scan ends early when sink.stopped().
template <typename Sink>
[[gnu::always_inline]] inline void scanEquation(std::string_view text, Sink& sink) {
  for (size_t pos = 0; pos < text.size() && !sink.stopped(); ++pos) {
    switch (CHAR_CLASSES[static_cast<unsigned char>(text[pos])]) {
      case CharClass::IGNORED:
        break;  // not part of the language
      case CharClass::LETTER:
        pos = scanReference(text, pos, sink);
        break;
      case CharClass::NUMBER_START:
        pos = scanNumber(text, pos, sink);
        break;
      case CharClass::ADD:
        sink.setOperator(Operator::ADD);
        break;
      case CharClass::SUBTRACT:
        sink.setOperator(Operator::SUBTRACT);
        break;
      case CharClass::MULTIPLY:
        sink.setOperator(Operator::MULTIPLY);
        break;
      case CharClass::DIVIDE:
        sink.setOperator(Operator::DIVIDE);
        break;
      case CharClass::OPEN:
        sink.openGroup();
        break;
      case CharClass::CLOSE:
        sink.closeGroup();
    }
  }
}

// The value a reference reads. Rows outside the grid (-9 to -1 and 51 to 99 can be written)
// read 0, like the empty row 0.
inline const float& referencedValue(int column, int row) {
  static const float outsideTheGrid = 0.0f;
  if (!inGrid(column, row)) return outsideTheGrid;
  return sheet[static_cast<size_t>(column)][static_cast<size_t>(row)].value;
}

}  // namespace tabulon::equation_scan
