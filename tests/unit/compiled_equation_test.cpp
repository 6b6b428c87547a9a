// Compiled equations against the text they come from: the same value bit for bit and the same
// fault, for unusual letters and rows and for texts the reference shifts wrote; and the kept
// form of a cell following every change of its text.
#include "equations/compiled_equation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <utility>

#include "core/faults.h"
#include "core/sheet.h"
#include "edit/ranges.h"
#include "equations/evaluator.h"

namespace tabulon {
namespace {

// A value's bits, or the fault's code and line in the upper half: equal outcomes compare equal.
uint64_t outcome(auto&& evaluate) {
  try {
    return std::bit_cast<uint32_t>(evaluate());
  } catch (const ArithmeticFault& fault) {
    return (uint64_t{static_cast<uint16_t>(fault.faultCode)} << 48) |
           (uint64_t{static_cast<uint16_t>(fault.faultLine)} << 32);
  }
}

class CompiledEquationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetSheetState();
    dropCompiledEquations();
    // Distinct values everywhere, row 0 and column 0 included, so that a misplaced read shows.
    for (int column = 0; column <= GRID_COLS; ++column) {
      for (int row = 0; row <= GRID_ROWS; ++row) {
        cellAt(column, row).value = static_cast<float>(column * 100 + row) / 7.0f;
      }
    }
  }
  void TearDown() override {
    resetSheetState();
    dropCompiledEquations();
  }

  static void expectSameAsText(const std::string& text, float start = 0.0f) {
    const uint64_t fromText = outcome([&] { return evaluateText(text, start); });
    const CompiledEquation compiled = compileEquation(text);
    const uint64_t fromSteps = outcome([&] { return evaluateCompiled(compiled, start); });
    EXPECT_EQ(fromSteps, fromText) << '"' << text << "\" from " << start;
  }
};

TEST_F(CompiledEquationTest, EvaluatesEveryKindOfTextAsTheTextDoes) {
  const std::string texts[] = {
      // Letters outside A to Z, which are no references: "@", "[", "`", lower case, high codes.
      "@05+A01",
      "[01*2",
      "`3+B02",
      "a01+A01",
      "\xC1"
      "01+Z50",
      "A01\x80+\xFF"
      "2",
      // Rows 00, above 50, one-character and unusual rows.
      "A00+B00",
      "A51+Z99",
      "5*A51+1",  // a reference past the grid is still an operand, of value 0
      "A1+B1",
      "A 5",
      "A-5+1",
      "A.5",
      "A&7",
      "A",
      "5+A",
      "A123",
      "Z50",
      // Numbers: whole, long, fractions, mixed, faulting.
      "16777217+1",
      "1 1/2*A01",
      "A01*2 / 3",
      "6/3",
      "10/A01",
      std::string(40, '9'),
      ".5/2",
      "1.1/2",
      "0 1/2-A01",
      // Operators, groups and the levels beyond the stacks.
      "2+3*4",
      "-A01",
      "A01*-2",
      "2(3)",
      "2*(3+4",
      "A01)+B01",
      "A01))/0",
      "))((5",
      "2*(1+(1+(1+(1+(1+(1+(1+(1+(1+1)))))))))",
      "((((((((((1))))))))))",
      "A01/0",
      "A01/(A01-A01)",
      "B02*B02*B02*B02*B02*B02*B02*B02*B02*B02*B02*B02*B02*B02*B02*B02*B02*B02",
      "",
      "=%^,",
      std::string(300, ')') + "(((7",
  };
  for (const std::string& text : texts) {
    expectSameAsText(text);
    expectSameAsText(text, -2.5f);  // MODIFY's start from the cell's own value
  }
}

TEST_F(CompiledEquationTest, EvaluatesTextsTheReferenceShiftsWroteAsTheTextDoes) {
  struct Shift {
    std::string before;
    char lowLetter;
    int rowFloor, colShift, rowShift;
  };
  const Shift shifts[] = {{"Z01+A05", 'A', 1, 1, 0},     {"A05+B01", 'A', 1, -1, 0},
                          {"A01*2", 'A', 1, 0, -1},      {"A50+B49", 'A', 1, 0, 49},
                          {"Z01+Y02", 'A', 1, 7, 0},     {"A5+B01", 'A', 1, 0, 1},
                          {"B02+B03+B50", 'A', 3, 0, 1}, {"A12+A02", 'A', 1, 0, -24}};
  for (const Shift& shift : shifts) {
    Cell& cell = cellAt(3, 3);
    cell.format = '2';
    cell.text = shift.before;
    shiftReferences(3, 3, shift.lowLetter, shift.rowFloor, shift.colShift, shift.rowShift);
    ASSERT_NE(cell.text, shift.before);
    expectSameAsText(cell.text);
  }
}

TEST_F(CompiledEquationTest, EvaluatesLevelZeroAndTheLowestLevelAsTheTextDoes) {
  cellAt(25, 1).value = 1e20f;    // Y01
  expectSameAsText(")*Y01*Y01");  // level 0 starts from 0: no overflow
  // A group opened at level 0 returns to level 0's result, which then overflows.
  for (const char* text : {")+Y01(2)*Y01", ")+Y01(A01)*Y01", ")+Y01(-A01)*Y01"}) {
    expectSameAsText(text);
  }
  expectSameAsText(std::string(40000, ')') + std::string(32768, '(') + "5");
}

TEST_F(CompiledEquationTest, AnEquationNeverCompiledEvaluatesToItsStart) {
  EXPECT_EQ(evaluateCompiled(CompiledEquation{}, 2.5f), 2.5f);
}

// Random texts built from the language's pieces, on random sheets and from random starts: every
// mix of operators, groups, stray ")", faults and unusual references gives the text's outcome.
TEST_F(CompiledEquationTest, RandomTextsOnRandomSheetsEvaluateAsTheTextDoes) {
  const char* const pieces[] = {
      "A01", "B02", "Z50", "C03", "A00", "A51",   "A5",  "A 5",      "A-5", "@01", "a01",
      "E",   "1",   "0",   "2.5", "7",   "1 1/2", "3/0", "16777217", "+",   "-",   "*",
      "/",   "/",   "(",   "(",   ")",   ")",     " ",   "=",        "*-",
  };
  const float values[] = {0.0f, 1.0f, -1.0f, 2.5f, -0.75f, 3.0f, 1e20f, 3e38f, 1e-30f, 7.0f};
  std::mt19937 random(20261225);
  auto pick = [&](auto& table) -> auto& {
    return table[random() % std::size(table)];
  };
  for (int trial = 0; trial < 4000; ++trial) {
    for (const auto& [column, row] : {std::pair{1, 1}, {2, 2}, {26, 50}, {3, 3}, {1, 0}, {5, 1}}) {
      cellAt(column, row).value = pick(values);
    }
    std::string text;
    const int length = 1 + static_cast<int>(random() % 14);
    for (int i = 0; i < length; ++i) text += pick(pieces);
    expectSameAsText(text, pick(values));
    if (HasFailure()) break;  // the first text that differs says it all
  }
}

TEST_F(CompiledEquationTest, ReferencesReadTheValueAtTheTimeOfEvaluation) {
  const CompiledEquation compiled = compileEquation("A01+B02");
  cellAt(1, 1).value = 2.0f;
  cellAt(2, 2).value = 3.0f;
  EXPECT_EQ(evaluateCompiled(compiled, 0.0f), 5.0f);
  cellAt(2, 2).value = 0.5f;
  EXPECT_EQ(evaluateCompiled(compiled, 0.0f), 2.5f);
}

TEST_F(CompiledEquationTest, TheKeptFormOfACellFollowsEveryChangeOfItsText) {
  // Cells below the window, so that nothing is drawn; every change goes through cellAt, as the
  // commands make them.
  const Cell& cell = readCell(3, 30);
  cellAt(3, 30).format = '2';
  cellAt(3, 30).text = "A01+1";
  cellAt(1, 1).value = 4.0f;
  cellAt(2, 1).value = 10.0f;
  evaluateCell(3, 30);
  EXPECT_EQ(cell.value, 5.0f);
  evaluateCell(3, 30);  // the kept form again, its text unchanged
  EXPECT_EQ(cell.value, 5.0f);
  cellAt(3, 30).text[4] = '2';  // changed in place, same length and storage
  evaluateCell(3, 30);
  EXPECT_EQ(cell.value, 6.0f);
  shiftReferences(3, 30, 'A', 1, 1, 0);  // now B01+2
  evaluateCell(3, 30);
  EXPECT_EQ(cell.value, 12.0f);
  // A cell that takes another cell's text, as REPLICATE, INSERT and DELETE move them.
  cellAt(4, 40) = cell;
  evaluateCell(4, 40);
  EXPECT_EQ(readCell(4, 40).value, 12.0f);
  cellAt(4, 40) = std::move(cellAt(3, 30));
  cellAt(3, 30).text = "A01*3";
  evaluateCell(3, 30);
  EXPECT_EQ(cell.value, 12.0f);
  // Values a computation stores keep the form; thrown away, the forms are made again from the
  // texts with the same results.
  setComputedValue(1, 1, 5.0f);
  evaluateCell(3, 30);
  EXPECT_EQ(cell.value, 15.0f);
  dropCompiledEquations();
  evaluateCell(3, 30);
  evaluateCell(4, 40);
  EXPECT_EQ(cell.value, 15.0f);
  EXPECT_EQ(readCell(4, 40).value, 12.0f);
  // A new sheet leaves no form behind: the emptied cell evaluates to 0, not 7.
  cellAt(3, 30).text = "7";
  evaluateCell(3, 30);
  ASSERT_EQ(cell.value, 7.0f);
  resetSheetState();
  evaluateCell(3, 30);
  EXPECT_EQ(cell.value, 0.0f);
}

}  // namespace
}  // namespace tabulon
