// evaluateText: strictly left to right, single precision after every step, the levels of
// parentheses and what lies beyond them, references and numbers, and the arithmetic faults.
#include "equations/evaluator.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "core/faults.h"
#include "core/sheet.h"

namespace tabulon {
namespace {

struct EvaluateCase {
  std::string text;
  float result;
};

struct FaultCase {
  std::string text;
  int16_t code;
  int16_t line;
};

class EvaluatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetSheetState();
    cellAt(1, 1).value = 3.0f;     // A01
    cellAt(1, 2).value = 4.0f;     // A02
    cellAt(2, 1).value = 5.0f;     // B01
    cellAt(3, 1).value = 7.0f;     // C01
    cellAt(5, 3).value = 11.0f;    // E03
    cellAt(26, 50).value = 13.0f;  // Z50
  }
  void TearDown() override { resetSheetState(); }

  static RunFault faultOf(const std::string& text) {
    try {
      evaluateText(text, 0.0f);
    } catch (const ArithmeticFault& fault) {
      return fault;
    }
    return RunFault(0, 0);
  }
};

TEST_F(EvaluatorTest, ReproducesTheLeftToRightConsequences) {
  const EvaluateCase cases[] = {
      {"2+3*4", 20.0f},     {"2+(3*4)", 14.0f},  {"-A01", -3.0f},
      {"A01*-2", 1.0f},  // the "-" replaces the "*"
      {"A01 A02", 7.0f},    {"2(3)", 5.0f},      {"A01*B01 C01", 105.0f},
      {"A01*2(3)", 18.0f},  {"A01*2A02", 24.0f},  // the operator stays in force after a number
      {"A01+A02/ 2", 3.5f}, {"6/3", 2.0f},       {"A01/2/2", 3.0f},  // 2/2 is one number
      {"A01*2 / 3", 6.0f},                                           // the run "2 / 3" reads as 2
      {"A01*1 1/2", 4.5f},  {"1E3", 12.0f},                          // 1 + E03
      {"2*(3+4", 2.0f},                       // an unclosed group contributes nothing
      {"A01)+B01", 3.0f},                     // after the stray ")" nothing reaches level 1
      {"", 0.0f},           {"=%^,a", 0.0f},  // characters outside the language are ignored
  };
  for (const auto& c : cases) EXPECT_EQ(evaluateText(c.text, 0.0f), c.result) << c.text;
}

TEST_F(EvaluatorTest, ReadsReferencesWithOneOrTwoRowCharacters) {
  const EvaluateCase cases[] = {
      {"A1+B1", 8.0f},                 // one digit, then no digit
      {"A1/2", 1.5f},                  // the "/" after a reference divides
      {"A123", 3.0f},                  // A12 (empty) then the number 3
      {"Z50", 13.0f},  {"A 1", 3.0f},  // the row text " 1" skips its blank
      {"A 1*2", 6.0f},                 // and ends after its digit
      {"A1.5", 3.5f},                  // A01, then the number .5
      {"A.5", 0.0f},                   // row 0.5 rounds half to even: row 0
      {"A00", 0.0f},   {"5+A", 5.0f},  // a letter at the end reads row 0
      {"E3", 11.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(evaluateText(c.text, 0.0f), c.result) << c.text;
}

TEST_F(EvaluatorTest, RowsOutsideTheGridReadZeroAndColumnsBeyondTheSheetReadTheGrid) {
  cellAt(11, 1).value = 2.0f;  // K01
  maxCol = 10;
  applySheetSize();
  const EvaluateCase cases[] = {
      {"A-5+1", 1.0f},
      {"A99+1", 1.0f},
      {"A51+1", 1.0f},
      {"K01", 2.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(evaluateText(c.text, 0.0f), c.result) << c.text;
}

TEST_F(EvaluatorTest, ReadsWholeNumbersOfEveryLengthAsParseNumberDoes) {
  const EvaluateCase cases[] = {
      {"01", 1.0f},
      {"9999999+1", 10000000.0f},       // seven digits
      {"16777217", 16777216.0f},        // eight digits round to single precision
      {"00000016777217", 16777216.0f},  // leading zeros beyond seven digits
      {"1234567.5", 1234567.5f},        // a point continues the number
      {"12 1/2", 12.5f},                // so do a blank and a "/"
      {"7)", 7.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(evaluateText(c.text, 0.0f), c.result) << c.text;
}

TEST_F(EvaluatorTest, RoundsEveryStepToSinglePrecision) {
  // In wider arithmetic 16777216 + 1 - 16777216 is 1; in single precision the sum rounds to
  // 16777216 before the subtraction.
  EXPECT_EQ(evaluateText("16777216+1-16777216", 0.0f), 0.0f);
  // A product too large for single precision faults even when a later step would bring it back.
  cellAt(2, 2).value = 1e20f;
  EXPECT_EQ(faultOf("B02*B02/B02").faultCode, faultCodes::OVERFLOW);
  cellAt(1, 1).value = 1e-30f;
  EXPECT_EQ(evaluateText("A01*A01", 0.0f), 0.0f);  // too small is no fault
}

TEST_F(EvaluatorTest, StartsLevelOneFromTheGivenValue) {
  const EvaluateCase cases[] = {
      {"*2", 20.0f},       {"/4", 2.5f},    {"5", 15.0f},    {"", 10.0f},
      {"*(1+B01)", 60.0f}, {"*2+1", 21.0f}, {"+1*2", 22.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(evaluateText(c.text, 10.0f), c.result) << c.text;
}

TEST_F(EvaluatorTest, NineOpenGroupsEvaluateAndATenthFaults) {
  const std::string nine = "2*(1+(1+(1+(1+(1+(1+(1+(1+(1+1)))))))))";
  EXPECT_EQ(evaluateText(nine, 0.0f), 20.0f);
  const RunFault tooDeep = faultOf("((((((((((1))))))))))");
  EXPECT_EQ(tooDeep.faultCode, faultCodes::OVERFLOW);
  EXPECT_EQ(tooDeep.faultLine, faultLines::EVALUATE_OVERFLOW);
}

TEST_F(EvaluatorTest, StrayClosingGroupsAreCountedBelowLevelZeroAndComputeNothing) {
  const EvaluateCase cases[] = {
      {"A01))+B01", 3.0f},
      {"A01)))(5)", 3.0f},
      {"))((5", 5.0f},    // two "(" climb back from level -1 to level 1
      {"A01))/0", 3.0f},  // nothing is computed below level 0, so no fault either
      {")*2", 0.0f},
      {")*B02*B02", 0.0f},  // level 0 starts from 0: 0 * 1e20 * 1e20 is no overflow
  };
  cellAt(2, 2).value = 1e20f;
  for (const auto& c : cases) EXPECT_EQ(evaluateText(c.text, 0.0f), c.result) << c.text;
  const std::string manyStray(40000, ')');
  EXPECT_EQ(evaluateText(manyStray + "(((7", 0.0f), 0.0f);
  EXPECT_EQ(evaluateText("A01" + manyStray, 0.0f), 3.0f);
  // The count stops at level -32767: from there 32768 "(" climb back to level 1, whatever
  // number of ")" led there.
  const std::string backToLevelOne(32768, '(');
  EXPECT_EQ(evaluateText(manyStray + backToLevelOne + "5", 0.0f), 5.0f);
  EXPECT_EQ(evaluateText(std::string(32768, ')') + backToLevelOne + "5", 0.0f), 5.0f);
  EXPECT_EQ(evaluateText(std::string(32767, ')') + backToLevelOne + "5", 0.0f), 0.0f);
}

TEST_F(EvaluatorTest, ZeroDivisorsAndResultsTooLargeFault) {
  cellAt(2, 2).value = 3e38f;  // B02
  const FaultCase cases[] = {
      {"A01/0", faultCodes::DIVISION_BY_ZERO, faultLines::EVALUATE_DIVISION_BY_ZERO},
      {"A01/B05", faultCodes::DIVISION_BY_ZERO, faultLines::EVALUATE_DIVISION_BY_ZERO},
      {"B05/B05", faultCodes::DIVISION_BY_ZERO, faultLines::EVALUATE_DIVISION_BY_ZERO},
      {"A01/(A01-3)", faultCodes::DIVISION_BY_ZERO, faultLines::EVALUATE_DIVISION_BY_ZERO},
      {"1)/0", faultCodes::DIVISION_BY_ZERO, faultLines::EVALUATE_DIVISION_BY_ZERO},  // level 0
      // The number "10/" has the denominator 0; parseNumber reports it.
      {"10/A01", faultCodes::DIVISION_BY_ZERO, faultLines::NUMBER_ZERO_DENOMINATOR},
      {"B02+B02", faultCodes::OVERFLOW, faultLines::EVALUATE_OVERFLOW},
      {"B02*B02", faultCodes::OVERFLOW, faultLines::EVALUATE_OVERFLOW},
      {"-B02-B02", faultCodes::OVERFLOW, faultLines::EVALUATE_OVERFLOW},
      // Level 0 computes too: the group returns to its B02, and the product overflows.
      {")+B02(2)*B02", faultCodes::OVERFLOW, faultLines::EVALUATE_OVERFLOW},
      {"B02/(1/3)", faultCodes::OVERFLOW, faultLines::EVALUATE_OVERFLOW},
      {std::string(40, '9'), faultCodes::OVERFLOW, faultLines::NUMBER_TOO_LARGE},
  };
  for (const auto& c : cases) {
    const RunFault fault = faultOf(c.text);
    EXPECT_EQ(fault.faultCode, c.code) << c.text;
    EXPECT_EQ(fault.faultLine, c.line) << c.text;
  }
}

}  // namespace
}  // namespace tabulon
