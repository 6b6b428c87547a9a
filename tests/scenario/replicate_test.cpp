// REPLICATE through the menu: its dialogue, Absolute and Relative copies, the overlapping chain
// of multiple sources, the source block past the grid, refusals and a fault during the copy.
#include <gtest/gtest.h>

#include <string>

#include "core/faults.h"
#include "core/platform.h"
#include "core/sheet.h"
#include "io/error_trap.h"
#include "tests/support/cell_setup.h"
#include "tests/support/scenario.h"

namespace tabulon {
namespace {

TEST(ReplicateCommand, AsksItsQuestionsInOrderAndCopiesRelativeEquations) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 1.0f);
  putNumber(2, 1, 2.0f);
  putEquation(2, 2, "A01+B01", 3.0f);
  s.continueWith("/Rb2{Enter}nrc2{Enter}c4{Enter}");
  const RecordingFake& fake = s.fake();
  const char* questions[] = {
      "Enter source cell: ",    "Multiple source cells? (Y/N): ", "(A)bsolute or (R)elative? ",
      "Starting target cell: ", "Ending target cell: ",           "Replicating..."};
  size_t previous = 0;
  for (const char* question : questions) {
    const RecordingFake::Write* write = fake.find(question);
    ASSERT_NE(write, nullptr) << question;
    EXPECT_EQ(write->row, 1) << question;
    EXPECT_EQ(write->column, 1) << question;
    const size_t at = static_cast<size_t>(write - fake.writes.data());
    EXPECT_GT(at, previous) << question;
    previous = at;
  }
  EXPECT_EQ(cellAt(3, 2).text, "B01+C01");
  EXPECT_EQ(cellAt(3, 3).text, "B02+C02");
  EXPECT_EQ(cellAt(3, 4).text, "B03+C03");

  // Row 00 is no row of the sheet: a relative copy keeps it.
  putEquation(5, 2, "A00+A01", 1.0f);
  s.continueWith("/Re2{Enter}nre3{Enter}e3{Enter}");
  EXPECT_EQ(cellAt(5, 3).text, "A00+A02");
  EXPECT_EQ(cellAt(3, 2).value, 2.0f);  // each copy is evaluated as it is written
  EXPECT_EQ(cellAt(3, 3).value, 5.0f);  // B02 + C02, the latter just copied
  EXPECT_EQ(s.text(screenRowOf(3), screenColumnOf(3), 8), "    5.00");
  EXPECT_EQ(s.beeps(), 0);
  EXPECT_EQ(curCol, 1);  // the cursor does not move
  EXPECT_EQ(curRow, 1);
}

TEST(ReplicateCommand, AbsoluteCopiesKeepTheTextAndEveryKeyButRIsAbsolute) {
  for (const char* modeKey : {"a", "A", "x", "{Enter}", "{Up}"}) {
    Scenario s;
    s.runOnSheet("");
    putNumber(1, 1, 6.0f);
    putEquation(2, 2, "A01+B01", 0.0f);
    s.continueWith(std::string("/Rb2{Enter}n") + modeKey + "c3{Enter}d4{Enter}");
    for (int column = 3; column <= 4; ++column) {
      for (int row = 3; row <= 4; ++row) {
        EXPECT_EQ(cellAt(column, row).text, "A01+B01") << modeKey;
        EXPECT_EQ(cellAt(column, row).value, 6.0f) << modeKey;
      }
    }
  }
}

TEST(ReplicateCommand, CopiesLabelsNumbersAndBlanksWithAllTheirFields) {
  Scenario s;
  s.runOnSheet("");
  putLabel(1, 1, "A01 B02");
  putNumber(2, 1, 2.5f, '3');
  putNumber(1, 3, 9.0f);  // overwritten by the blank C01
  s.continueWith("/Ra1{Enter}yra3{Enter}c3{Enter}");
  EXPECT_EQ(cellAt(1, 3).format, LABEL_FORMAT);
  EXPECT_EQ(cellAt(1, 3).text, "A01 B02");  // a label is never shifted
  EXPECT_EQ(cellAt(2, 3).format, '3');
  EXPECT_EQ(cellAt(2, 3).value, 2.5f);
  EXPECT_TRUE(cellAt(3, 3).isBlank());
  EXPECT_EQ(s.text(screenRowOf(3), screenColumnOf(1), 9), "A01 B02  ");
  EXPECT_EQ(s.text(screenRowOf(3), screenColumnOf(2), 8), "   2.500");
}

TEST(ReplicateCommand, OverlappingMultipleSourcesCopyTheCellsJustWritten) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 5.0f);
  s.continueWith("/Ra1{Enter}yab1{Enter}d1{Enter}");
  for (int column = 2; column <= 4; ++column) EXPECT_EQ(cellAt(column, 1).value, 5.0f);

  // Down a column: each copy is shifted once more than the one before it, and its evaluation
  // sees the value the previous copy has just been given.
  putNumber(1, 2, 1.0f);
  putEquation(1, 3, "A02+1", 2.0f);
  s.continueWith("/Ra3{Enter}yra4{Enter}a6{Enter}");
  EXPECT_EQ(cellAt(1, 4).text, "A03+1");
  EXPECT_EQ(cellAt(1, 5).text, "A04+1");
  EXPECT_EQ(cellAt(1, 6).text, "A05+1");
  EXPECT_EQ(cellAt(1, 6).value, 5.0f);

  // Across a row, Relative: D01 holds the equation of A01 shifted by 3 columns.
  putEquation(1, 1, "A02*2", 2.0f);
  s.continueWith("/Ra1{Enter}yrb1{Enter}d1{Enter}");
  EXPECT_EQ(cellAt(2, 1).text, "B02*2");
  EXPECT_EQ(cellAt(3, 1).text, "C02*2");
  EXPECT_EQ(cellAt(4, 1).text, "D02*2");
}

TEST(ReplicateCommand, MultipleSourcesOverABlockCopyTheBlockOfTheSameShape) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 1.0f);
  putNumber(2, 1, 2.0f);
  putNumber(1, 2, 3.0f);
  putEquation(2, 2, "A01+B01", 3.0f);
  s.continueWith("/Ra1{Enter}yrd5{Enter}e6{Enter}");
  EXPECT_EQ(cellAt(4, 5).value, 1.0f);
  EXPECT_EQ(cellAt(5, 5).value, 2.0f);
  EXPECT_EQ(cellAt(4, 6).value, 3.0f);
  EXPECT_EQ(cellAt(5, 6).text, "D05+E05");  // both shifts are those of the block's corner
  EXPECT_EQ(cellAt(5, 6).value, 3.0f);
  // A block one cell in size copies exactly one cell.
  s.continueWith("/Rb2{Enter}yrh1{Enter}h1{Enter}");
  EXPECT_EQ(cellAt(8, 1).text, "G00+H00");
  EXPECT_TRUE(cellAt(8, 2).isBlank());
  EXPECT_TRUE(cellAt(9, 1).isBlank());
}

TEST(ReplicateCommand, ASourceBlockPastTheGridSuppliesBlankCells) {
  Scenario s;
  s.runOnSheet("");
  putNumber(26, 1, 5.0f);
  putNumber(25, 1, 3.0f);
  s.continueWith("/Rz1{Enter}yay1{Enter}z1{Enter}");
  EXPECT_EQ(cellAt(25, 1).value, 5.0f);  // Y01 takes Z01
  EXPECT_TRUE(cellAt(26, 1).isBlank());  // Z01 takes column 27, past the grid
  EXPECT_EQ(cellAt(26, 1).value, 0.0f);

  putLabel(1, 50, "last");
  putLabel(1, 49, "before");
  s.continueWith("/Ra50{Enter}yaa49{Enter}a50{Enter}");
  EXPECT_EQ(cellAt(1, 49).text, "last");
  EXPECT_TRUE(cellAt(1, 50).isBlank());  // row 51 lies past the grid
}

TEST(ReplicateCommand, EmptyAnswersCopyTheCurrentCellOntoItselfAndEvaluateItAgain) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 2, 4.0f);
  putEquation(1, 1, "A02*2", 0.0f);
  s.continueWith("/R{Enter}nr{Enter}{Enter}");
  EXPECT_EQ(cellAt(1, 1).text, "A02*2");
  EXPECT_EQ(cellAt(1, 1).value, 8.0f);
}

TEST(ReplicateCommand, ASingleSourceInsideTheTargetKeepsCopyingTheUnchangedSource) {
  Scenario s;
  s.runOnSheet("");
  putEquation(2, 1, "A01+1", 1.0f);
  s.continueWith("/Rb1{Enter}nra1{Enter}c1{Enter}");
  EXPECT_EQ(cellAt(1, 1).text, "@01+1");  // shifted by -1: "@" is ignored, 01 is a number
  EXPECT_EQ(cellAt(1, 1).value, 2.0f);
  EXPECT_EQ(cellAt(2, 1).text, "A01+1");
  EXPECT_EQ(cellAt(2, 1).value, 3.0f);  // evaluated again, after A01 changed
  EXPECT_EQ(cellAt(3, 1).text, "B01+1");
  EXPECT_EQ(cellAt(3, 1).value, 4.0f);
}

TEST(ReplicateCommand, ARefusedRangeEndsTheCommandWithNothingChanged) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 5.0f);
  s.continueWith("/Ra1{Enter}nac3{Enter}b2{Enter}x{Enter}");
  EXPECT_NE(s.fake().find("Incorrect range!  Press return"), nullptr);
  EXPECT_EQ(s.fake().find("Replicating..."), nullptr);
  EXPECT_TRUE(cellAt(2, 2).isBlank());
  EXPECT_TRUE(cellAt(3, 3).isBlank());

  // An empty ending answer is the current cell A01, above and left of C3.
  s.continueWith("/Ra1{Enter}nac3{Enter}{Enter}{Enter}");
  EXPECT_EQ(s.fake().timesWritten("Incorrect range!  Press return"), 2);
  EXPECT_TRUE(cellAt(3, 3).isBlank());

  // The cancel character refuses without a message.
  s.continueWith("/Ra1{Enter}nac3{Enter}{#191}{Enter}");
  EXPECT_EQ(s.fake().find("Replicating..."), nullptr);
  EXPECT_EQ(s.fake().timesWritten("Incorrect range!  Press return"), 2);
}

TEST(ReplicateCommand, ACellOutsideTheSheetIsAskedForAgainInTheRangeWording) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 5.0f);
  s.continueWith("/Ra99{Enter}a1{Enter}nab0{Enter}b1{Enter}b51{Enter}b2{Enter}");
  const RecordingFake& fake = s.fake();
  EXPECT_EQ(fake.timesWritten("...OUT OF RANGE"), 3);
  EXPECT_EQ(fake.timesWritten("Enter source range starting cell: "), 2);
  EXPECT_EQ(fake.find("b51-  :  ") != nullptr, true);
  EXPECT_NE(fake.find("Enter source range ending cell: "), nullptr);
  EXPECT_EQ(s.beeps(), 3);
  EXPECT_EQ(cellAt(2, 1).value, 5.0f);
  EXPECT_EQ(cellAt(2, 2).value, 5.0f);
}

TEST(ReplicateCommand, AFaultEndsTheCopyAtTheCellWhereItOccurs) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 6.0f);
  putNumber(2, 1, 2.0f);
  putEquation(3, 2, "A01/B01", 0.0f);
  // C02 onto itself gives 6 / 2; D02 divides B01 by the blank C01 and faults.
  s.continueWith("/Rc2{Enter}nrc2{Enter}e2{Enter}");
  EXPECT_EQ(cellAt(3, 2).value, 3.0f);
  EXPECT_EQ(cellAt(4, 2).text, "B01/C01");  // copied and shifted before the evaluation
  EXPECT_EQ(cellAt(4, 2).value, 3.0f);      // the value copied from C02 stays
  EXPECT_TRUE(cellAt(5, 2).isBlank());      // not reached
  EXPECT_EQ(s.attributeAt(3, 4), 7);        // the cursor's highlight is off while the fault shows
  EXPECT_EQ(s.contentsLine(),
            trimmedRight(faultMessage(
                RunFault(faultCodes::DIVISION_BY_ZERO, faultLines::EVALUATE_DIVISION_BY_ZERO))));
}

}  // namespace
}  // namespace tabulon
