// BLANK through the menu: the range dialogue, every kind of cell made blank and drawn, and the
// refusals that leave the sheet as it was.
#include <gtest/gtest.h>

#include "core/platform.h"
#include "core/sheet.h"
#include "tests/support/cell_setup.h"
#include "tests/support/scenario.h"

namespace tabulon {
namespace {

TEST(BlankCommand, MakesEveryCellOfTheRangeBlankAndDrawsIt) {
  Scenario s;
  s.runOnSheet("");
  putLabel(2, 2, "Total");
  putNumber(3, 2, 4.0f, '3');
  putEquation(2, 3, "C02*2", 8.0f);
  putNumber(4, 4, 1.0f);  // outside the range
  putEquation(5, 5, "B02+C02", 4.0f);
  s.continueWith("{Home}/Bb2{Enter}c3{Enter}");
  EXPECT_NE(s.fake().find("Enter source range starting cell: "), nullptr);
  EXPECT_NE(s.fake().find("b2-  :  "), nullptr);
  for (int column = 2; column <= 3; ++column) {
    for (int row = 2; row <= 3; ++row) {
      const Cell& cell = cellAt(column, row);
      EXPECT_TRUE(cell.isBlank());
      EXPECT_EQ(cell.text, "");
      EXPECT_EQ(cell.value, 0.0f);
      EXPECT_EQ(s.text(screenRowOf(row), screenColumnOf(column), 9), "         ");
    }
  }
  EXPECT_EQ(cellAt(4, 4).value, 1.0f);
  EXPECT_EQ(cellAt(5, 5).text, "B02+C02");  // no equation is rewritten or recomputed
  EXPECT_EQ(cellAt(5, 5).value, 4.0f);
  EXPECT_EQ(s.fake().find("Blanking..."), nullptr);
  EXPECT_EQ(curCol, 1);
  EXPECT_EQ(curRow, 1);
}

TEST(BlankCommand, TwoEmptyAnswersBlankTheCurrentCellAlone) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 5.0f);
  putNumber(2, 1, 6.0f);
  s.continueWith("{Home}/B{Enter}{Enter}");
  EXPECT_TRUE(cellAt(1, 1).isBlank());
  EXPECT_EQ(cellAt(2, 1).value, 6.0f);
  EXPECT_EQ(s.contentsLine(), "A01=(blank)");
}

TEST(BlankCommand, ARefusedRangeChangesNothing) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 5.0f);
  putNumber(2, 2, 6.0f);
  s.continueWith("/Bb2{Enter}a1{Enter}{Enter}");
  EXPECT_NE(s.fake().find("Incorrect range!  Press return"), nullptr);
  s.continueWith("/Bb2{Enter}{Enter}{Enter}");  // the current cell A01 lies above and left
  EXPECT_EQ(cellAt(1, 1).value, 5.0f);
  EXPECT_EQ(cellAt(2, 2).value, 6.0f);

  // A range cancelled at its end cell blanks nothing, whatever an earlier range ended at.
  s.continueWith("/Ba1{Enter}c3{Enter}");
  putNumber(1, 1, 5.0f);
  putNumber(2, 2, 6.0f);
  s.continueWith("/Ba1{Enter}{#191}{Enter}");
  EXPECT_EQ(s.contentsLine(), "A01= 5");  // the command ended
  EXPECT_EQ(cellAt(1, 1).value, 5.0f);
  EXPECT_EQ(cellAt(2, 2).value, 6.0f);
}

TEST(BlankCommand, ChangesCellsOffTheWindowWithoutShowingThem) {
  Scenario s;
  s.runOnSheet("");
  putNumber(10, 30, 5.0f);
  putNumber(1, 1, 7.0f);
  s.continueWith("{Home}/Ba1{Enter}z50{Enter}");
  EXPECT_TRUE(cellAt(10, 30).isBlank());
  EXPECT_TRUE(cellAt(1, 1).isBlank());
  EXPECT_EQ(s.text(screenRowOf(1), screenColumnOf(1), 9), "         ");
}

}  // namespace
}  // namespace tabulon
