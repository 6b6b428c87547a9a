// shiftReferences: letters and two-character rows rewritten in place, by the parameters of
// REPLICATE, INSERT and DELETE; and what the evaluator makes of texts shifted off the sheet.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/faults.h"
#include "core/sheet.h"
#include "edit/ranges.h"
#include "equations/evaluator.h"

namespace tabulon {
namespace {

struct ShiftCase {
  std::string before;
  char lowLetter;
  int rowFloor;
  int colShift;
  int rowShift;
  std::string after;
};

class ShiftReferencesTest : public ::testing::Test {
 protected:
  void SetUp() override { resetSheetState(); }
  void TearDown() override { resetSheetState(); }

  // Shifts the text as the equation of cell C03 and checks that only the text changed.
  static std::string shifted(const ShiftCase& c) {
    Cell& cell = cellAt(3, 3);
    cell.format = '2';
    cell.text = c.before;
    cell.value = 4.5f;
    shiftReferences(3, 3, c.lowLetter, c.rowFloor, c.colShift, c.rowShift);
    EXPECT_EQ(cell.format, '2') << c.before;
    EXPECT_EQ(cell.value, 4.5f) << c.before;
    EXPECT_EQ(cell.text.size(), c.before.size()) << c.before;
    // Nothing is written past the text's end, where its terminating NUL stays.
    EXPECT_EQ(cell.text.c_str()[cell.text.size()], '\0') << c.before;
    return cell.text;
  }
};

TEST_F(ShiftReferencesTest, ReplicateMovesEveryReferenceByTheDistanceFromTheSource) {
  // Relative copies: lowLetter A, rowFloor 1, the shifts from source to target.
  const ShiftCase cases[] = {
      {"A01+B01", 'A', 1, 1, 0, "B01+C01"},  // B02 to C02
      {"A01+B01", 'A', 1, 1, 1, "B02+C02"},  // B02 to C03
      {"A01+B01", 'A', 1, 1, 2, "B03+C03"},  // B02 to C04
      {"A01*2", 'A', 1, 0, -1, "A00*2"},     // B02 to B01
      {"Z01", 'A', 1, 1, 0, "[01"},          // Y01 to Z01: code 91
      {"A05", 'A', 1, -1, 0, "@05"},         // B01 to A01: code 64
      {"A01", 'A', 1, 0, -1, "A00"},         // row 01 shifted by -1
      {"A02", 'A', 1, 0, -5, "A03"},         // -3 is written as 03
      {"A12", 'A', 1, 0, -24, "A02"},        // -12 is written as 02
      {"A50", 'A', 1, 0, 49, "A99"},         // 99 is not refused
      {"Z01", 'A', 1, 7, 0, "a01"},          // large shifts reach lower case
      {"B02*12+3.5-(C03/ 4)", 'A', 1, 2, 3, "D05*12+3.5-(E06/ 4)"},  // numbers stay
      {"A00+B51+C99", 'A', 1, 1, 1, "B00+C51+D99"},  // rows outside 1..50 keep their row
      {"AB01", 'A', 1, 1, 1, "BB01"},  // the row of A is "B0", no number: the B is skipped
  };
  for (const ShiftCase& c : cases) EXPECT_EQ(shifted(c), c.after) << c.before;
}

TEST_F(ShiftReferencesTest, InsertAndDeleteMoveOnlyTheReferencesFromTheCurrentRowOrColumn) {
  const ShiftCase cases[] = {
      {"A01+C01+Z01", 'C', 1, 1, 0, "A01+D01+[01"},   // INSERT column at C
      {"B02+B03+B50", 'A', 3, 0, 1, "B02+B04+B51"},   // INSERT row at 3
      {"B02+B03+B04", 'A', 3, 0, -1, "B02+B02+B03"},  // DELETE row 3
      {"A5+B05+C04", 'A', 5, 0, 1, "A06B06+C04"},     // INSERT row at 5: row 5 in either form
      {"A01+B01", 'A', 1, -1, 0, "@01+A01"},          // DELETE column A
      {"A01+B01", 'A', 1, 0, -1, "A00+B00"},          // DELETE row 1
      {"Z50", 'Z', 1, 1, 0, "[50"},                   // INSERT at the last column
      {"Z50", 'Z', 1, -1, 0, "Y50"},                  // DELETE of the last column
  };
  for (const ShiftCase& c : cases) EXPECT_EQ(shifted(c), c.after) << c.before;
}

TEST_F(ShiftReferencesTest, LettersAfterTheLastColumnInUseAreNeverTouched) {
  maxCol = 10;
  applySheetSize();  // lastColLetter J
  const ShiftCase cases[] = {
      {"K01+A01", 'A', 1, 1, 1, "K01+B02"},
      {"J01+K50", 'A', 1, -1, -1, "I00+K50"},
  };
  for (const ShiftCase& c : cases) EXPECT_EQ(shifted(c), c.after) << c.before;
}

TEST_F(ShiftReferencesTest, RowsAboveTheLastRowInUseKeepTheirRow) {
  maxRow = 20;
  applySheetSize();
  EXPECT_EQ(shifted({"A20+A21", 'A', 1, 1, 1, ""}), "B21+B21");
  // The last row in use written with one digit at the end of the text is shifted too; only the
  // first of the two row characters has room.
  maxRow = 5;
  applySheetSize();
  EXPECT_EQ(shifted({"A02+B5", 'A', 1, 0, 1, ""}), "A03+B0");
}

TEST_F(ShiftReferencesTest, ReadsARowTheWayItsTwoCharactersBeginANumber) {
  const ShiftCase cases[] = {
      {"A 5", 'A', 1, 0, 1, "A06"},        // a leading blank is skipped
      {"A5+B01", 'A', 1, 0, 1, "A06B02"},  // one digit: both characters are written
      {"A5", 'A', 1, 0, 1, "A0"},          // only as many characters as the text holds
      {"A1E1", 'A', 1, 0, 1, "A021"},      // two characters only: "1E" is 1, not 1E1
      {"A1+2", 'A', 1, 0, 1, "A022"},      // "1+" begins the number 1: the digit after is no row
      // Nothing after the two characters is read, not even an exponent's letter or sign.
      {"A 1E2", 'A', 1, 0, 1, "A02E0"},  // the E is a reference letter itself
      {"A1E-", 'A', 1, 0, 1, "A02-"},
      {"A", 'A', 1, 1, 1, "B"},          // no row at all: 0, left alone
      {"A-5", 'A', 1, 0, 1, "A-5"},      // -5 lies below rowFloor
      {"A.5", 'A', 1, 0, 1, "A.5"},      // .5 too
      {"A&7", 'A', 1, 0, 1, "A&7"},      // no decimal number: 0
      {"A+B01", 'A', 1, 0, 1, "A+B01"},  // "+B" begins no number; the B is skipped
  };
  for (const ShiftCase& c : cases) EXPECT_EQ(shifted(c), c.after) << c.before;
}

TEST_F(ShiftReferencesTest, LeavesLabelsNumbersAndBlankCellsAlone) {
  Cell& label = cellAt(1, 1);
  label.format = LABEL_FORMAT;
  label.text = "A01 B02";
  Cell& number = cellAt(2, 1);
  number.format = GENERAL_FORMAT;
  number.value = 3.0f;
  for (int column = 1; column <= 3; ++column) shiftReferences(column, 1, 'A', 1, 1, 1);
  EXPECT_EQ(label.text, "A01 B02");
  EXPECT_EQ(number.text, "");
  EXPECT_EQ(number.value, 3.0f);
  EXPECT_TRUE(cellAt(3, 1).isBlank());
  EXPECT_EQ(cellAt(3, 1).text, "");
}

// ---- shifted texts in the evaluator ----

// Every cell of the grid holds 1, so that a reference read from the wrong place would show.
void fillGridWithOnes() {
  for (int column = 0; column <= GRID_COLS; ++column) {
    for (int row = 0; row <= GRID_ROWS; ++row) cellAt(column, row).value = 1.0f;
  }
}

TEST_F(ShiftReferencesTest, TextsShiftedOffTheSheetReadNothingOutsideTheGrid) {
  fillGridWithOnes();
  struct EvaluationCase {
    std::string text;
    float result;
  } cases[] = {
      {"A99", 0.0f},                     // rows 51 to 99 lie past the grid and read 0
      {"Z51", 0.0f}, {"@05", 5.0f},      // "@" is ignored; 05 is a number
      {"[01", 1.0f}, {"a01+A01", 2.0f},  // lower case is ignored too
      {"A03", 1.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(evaluateText(c.text, 0.0f), c.result) << c.text;
}

TEST_F(ShiftReferencesTest, EveryShiftOfAnEquationEvaluatesWithinTheGrid) {
  // Each shift REPLICATE can make (and more), applied to references at the sheet's corners. Run
  // under the sanitizers, any read outside the grid or the evaluator's stacks is caught.
  fillGridWithOnes();
  const std::string source = "A01+Z50*(M25-A50)/Z01+B02 C03-(((Y49+A01)))";
  int evaluated = 0;
  for (int colShift = -40; colShift <= 40; ++colShift) {
    for (int rowShift = -60; rowShift <= 60; ++rowShift) {
      Cell& cell = cellAt(3, 3);
      cell.format = GENERAL_FORMAT;
      cell.text = source;
      shiftReferences(3, 3, 'A', 1, colShift, rowShift);
      try {
        const float result = evaluateText(cell.text, 0.0f);
        EXPECT_TRUE(std::isfinite(result)) << cell.text;
        ++evaluated;
      } catch (const ArithmeticFault&) {
        // A shifted letter can become a digit, "(", ")" or "/": a fault is a fair answer.
      }
    }
  }
  EXPECT_GT(evaluated, 0);
}

}  // namespace
}  // namespace tabulon
