// evaluateText: one left-to-right scan of an equation text, one character at a time, with a
// fixed stack of levels for parentheses and single-precision arithmetic throughout.
#include "equations/evaluator.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "cells/numbers.h"
#include "core/faults.h"
#include "core/sheet.h"

namespace tabulon {

// Each float operation must round to single precision, with no wider intermediate.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must be evaluated in single precision");

namespace {

enum class Operator : uint8_t { NONE, ADD, SUBTRACT, MULTIPLY, DIVIDE };

// Deepest level a run of stray ")" is counted to; keeps the 16-bit level from wrapping.
constexpr int16_t LOWEST_LEVEL = std::numeric_limits<int16_t>::min() + 1;

// The state of one evaluation.
//
// Levels 0 to MAX_LEVEL have their entries in `acc` and `pendingOp`. The current level's running
// result and operator live in `result` and `op` while the scan is at that level, so that the
// common path works on locals; its entry is written when "(" or ")" leaves it and read back when
// the scan returns to it.
//
// Levels outside the stacks: a "(" that would open level MAX_LEVEL + 1 is fault 6 (the stacks
// overflow). A ")" at level 0 takes the level below 0; those levels are counted, so that "(" finds
// its way back to level 0, but they hold nothing: their operators and operands are ignored. Level
// 0 and below never reach the result, so this only keeps storage in bounds.
struct Evaluation {
  std::string_view text;
  size_t pos = 0;  // index of the character being processed
  int16_t level = 1;
  float result = 0.0f;
  Operator op = Operator::ADD;
  float operand = 0.0f;
  // Only level 0's entry is set at the start: an entry above it is written when "(" leaves its
  // level, before anything reads it, and level 1's also when ")" leaves it.
  std::array<float, MAX_LEVEL + 1> acc;
  std::array<Operator, MAX_LEVEL + 1> pendingOp;
};

bool isDigit(char ch) {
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

constexpr std::array<CharClass, 256> CHAR_CLASSES = [] {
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

constexpr std::array<bool, 256> NUMBER_CHAR_TABLE = [] {
  std::array<bool, 256> table{};
  for (char ch : NUMBER_CHARS) table[static_cast<unsigned char>(ch)] = true;
  return table;
}();

bool isNumberChar(char ch) {
  return NUMBER_CHAR_TABLE[static_cast<unsigned char>(ch)];
}

// Digits a run may have to be read as a whole number directly: every such number is exact in
// single precision, so the result is the one parseNumber gives.
constexpr size_t EXACT_DIGITS = 7;

// The row named by the one or two characters after a reference letter, when they are not plain
// digits: blanks, a sign or a point ("A 5", "A-5", "A.5"), read as a number and rounded.
int unusualRow(std::string_view rowChars) {
  return roundToInt16(numericValue(rowChars)).value_or(-1);
}

// The value a reference reads. Rows outside the grid (-9 to -1 and 51 to 99 can be written)
// read 0, like the empty row 0. This is the innermost step of every evaluation, so it reads the
// grid directly once inGrid has vouched for the position.
float referencedValue(int column, int row) {
  if (!inGrid(column, row)) return 0.0f;
  return sheet[static_cast<size_t>(column)][static_cast<size_t>(row)].value;
}

// The steps of the common path are forced inline so that the state of the scan stays in
// registers; called out of line they would pass it through memory at every character.
[[gnu::always_inline]] inline void readReference(Evaluation& e) {
  const std::string_view text = e.text;
  const int column = text[e.pos] - 64;
  const size_t rowStart = e.pos + 1;
  const size_t afterFirst = rowStart + 1;
  int row = 0;
  if (afterFirst < text.size() && isDigit(text[rowStart]) && isDigit(text[afterFirst])) {
    // The stored form: a letter and two digits.
    row = (text[rowStart] - '0') * 10 + (text[afterFirst] - '0');
    e.pos += 2;
  } else {
    // Two row characters when the second is a digit or lies past the end, else one.
    const size_t rowLength = afterFirst >= text.size() || isDigit(text[afterFirst]) ? 2 : 1;
    const std::string_view rowChars = text.substr(rowStart, rowLength);  // as many as remain
    if (rowChars.size() == 1 && isDigit(rowChars[0])) {
      row = rowChars[0] - '0';
    } else {
      row = unusualRow(rowChars);
    }
    e.pos += rowLength;
  }
  e.operand = referencedValue(column, row);
}

void readNumber(Evaluation& e) {
  const std::string_view text = e.text;
  size_t end = e.pos;
  int whole = 0;
  while (end < text.size() && isDigit(text[end]) && end - e.pos < EXACT_DIGITS) {
    whole = whole * 10 + (text[end] - '0');
    ++end;
  }
  if (end > e.pos && (end == text.size() || !isNumberChar(text[end]))) {
    e.operand = static_cast<float>(whole);  // a plain whole number, such as a shifted row
  } else {
    while (end < text.size() && isNumberChar(text[end])) ++end;
    e.operand = parseNumber(text.substr(e.pos, end - e.pos));
  }
  e.pos = end - 1;
}

[[gnu::always_inline]] inline void applyOperator(Evaluation& e) {
  float combined = 0.0f;
  // Tested in turn rather than switched on: a run of one operator, the usual case, then costs
  // one well-predicted branch.
  if (e.op == Operator::ADD) {
    combined = e.result + e.operand;
  } else if (e.op == Operator::SUBTRACT) {
    combined = e.result - e.operand;
  } else if (e.op == Operator::MULTIPLY) {
    combined = e.result * e.operand;
  } else if (e.op == Operator::DIVIDE) {
    if (e.operand == 0.0f) {
      raiseArithmeticFault(faultCodes::DIVISION_BY_ZERO, faultLines::EVALUATE_DIVISION_BY_ZERO);
    }
    combined = e.result / e.operand;
  } else {
    return;  // no operator yet at this level
  }
  if (!std::isfinite(combined)) {
    raiseArithmeticFault(faultCodes::OVERFLOW, faultLines::EVALUATE_OVERFLOW);
  }
  e.result = combined;
}

bool levelIsStored(int16_t level) {
  return level >= 0;  // the upper bound is kept by openGroup
}

void setOperator(Evaluation& e, Operator op) {
  if (levelIsStored(e.level)) e.op = op;
}

void openGroup(Evaluation& e) {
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

void closeGroup(Evaluation& e) {
  e.operand = e.result;
  // The closed level keeps its result: level 1's is returned whatever level the scan ends at.
  if (levelIsStored(e.level)) e.acc[e.level] = e.result;
  if (e.level > LOWEST_LEVEL) --e.level;
  if (!levelIsStored(e.level)) {
    e.op = Operator::NONE;
    return;
  }
  e.result = e.acc[e.level];
  e.op = e.pendingOp[e.level];
  applyOperator(e);
}

[[gnu::always_inline]] inline void feedChar(Evaluation& e) {
  switch (CHAR_CLASSES[static_cast<unsigned char>(e.text[e.pos])]) {
    case CharClass::LETTER:
      readReference(e);
      applyOperator(e);
      break;
    case CharClass::NUMBER_START:
      readNumber(e);
      applyOperator(e);
      break;
    case CharClass::ADD:
      setOperator(e, Operator::ADD);
      break;
    case CharClass::SUBTRACT:
      setOperator(e, Operator::SUBTRACT);
      break;
    case CharClass::MULTIPLY:
      setOperator(e, Operator::MULTIPLY);
      break;
    case CharClass::DIVIDE:
      setOperator(e, Operator::DIVIDE);
      break;
    case CharClass::OPEN:
      openGroup(e);
      break;
    case CharClass::CLOSE:
      closeGroup(e);
      break;
    case CharClass::IGNORED:
      break;  // not part of the language
  }
}

}  // namespace

float evaluateText(std::string_view text, float start) {
  Evaluation e;
  e.acc[0] = 0.0f;
  e.pendingOp[0] = Operator::NONE;  // level 0 starts with no operator
  e.text = text;
  e.result = start;
  for (e.pos = 0; e.pos < text.size(); ++e.pos) feedChar(e);
  return e.level == 1 ? e.result : e.acc[1];
}

}  // namespace tabulon
