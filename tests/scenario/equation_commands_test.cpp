// EQUATION, COMPUTE, TOTAL, AVERAGE and MODIFY driven through the menu on the fake platform.
#include <gtest/gtest.h>

#include <string>

#include "core/faults.h"
#include "core/platform.h"
#include "core/sheet.h"
#include "io/error_trap.h"
#include "tests/support/code_printer.h"
#include "tests/support/scenario.h"

namespace tabulon {
namespace {

// Writes straight into the sheet and draws nothing, so the screen keeps its old contents until a
// command draws the cell. Clearing the text matters, because a cell with text left in it would be
// an equation.
void putNumber(int column, int row, float value, char format = GENERAL_FORMAT) {
  Cell& cell = cellAt(column, row);
  cell.format = format;
  cell.text.clear();
  cell.value = value;
}

// The value stands for the result of an earlier computation. Nothing is evaluated here, so a test
// can tell a stale value from a newly computed one.
void putEquation(int column, int row, const std::string& text, float value) {
  Cell& cell = cellAt(column, row);
  cell.format = GENERAL_FORMAT;
  cell.text = text;
  cell.value = value;
}

void putLabel(int column, int row, const std::string& text) {
  Cell& cell = cellAt(column, row);
  cell.format = LABEL_FORMAT;
  cell.text = text;
  cell.value = 0.0f;
}

// Trailing blanks are cut so that the message can be compared with the contents line as a whole.
std::string reported(int16_t code, int16_t line) {
  return trimmedRight(faultMessage(RunFault(code, line)));
}

// Screen row and first column of a cell in the unscrolled window.
int screenRowOf(int row) {
  // Sheet row 1 is on screen row 3 and row 22, the last in the window, on screen row 24.
  return row + 2;
}
int screenColumnOf(int column) {
  // Cells are nine columns wide and A starts at screen column 4. H, the last in the window, starts
  // at 9 * 8 - 5 = 67 and ends at 75.
  return 9 * column - 5;
}

// ---- EQUATION ----

TEST(EquationCommand, StoresTheNormalisedEquationAndShowsItsValueAtOnce) {
  // References are stored in capitals with two-digit rows, whatever way they were typed.
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 3.0f);
  putNumber(1, 2, 4.0f);
  s.continueWith("{Right}{Right}/Ea1+a2{Enter}");
  const Cell& cell = cellAt(3, 1);
  EXPECT_EQ(cell.text, "A01+A02");
  EXPECT_EQ(cell.format, GENERAL_FORMAT);
  EXPECT_EQ(cell.value, 7.0f);
  EXPECT_EQ(s.text(3, 22, 8), "    7.00");
  EXPECT_EQ(s.fake().timesWritten("    7.00"), 1);  // drawn once, not again after its computing
  EXPECT_EQ(s.contentsLine(), "C01= 7   A01+A02");
}

TEST(EquationCommand, SetsTheGeneralFormatOnlyOnBlankAndLabelCells) {
  struct Case {
    Code formatBefore;
    Code formatAfter;
  } cases[] = {{BLANK_FORMAT, GENERAL_FORMAT},
               {LABEL_FORMAT, GENERAL_FORMAT},
               {'2', '2'},
               {'$', '$'},
               {'\0', '\0'}};  // NUL is a number code, not a blank
  for (const Case& c : cases) {
    Scenario s;
    s.runOnSheet("");
    cellAt(1, 1).format = c.formatBefore;
    s.continueWith("/E5{Enter}");
    EXPECT_EQ(cellAt(1, 1).format, c.formatAfter) << c.formatBefore;
    EXPECT_EQ(cellAt(1, 1).text, "5");  // 5 is an equation too
    EXPECT_EQ(cellAt(1, 1).value, 5.0f);
  }
}

TEST(EquationCommand, AnEmptyAnswerLeavesAPlainNumber) {
  Scenario s;
  s.runOnSheet("");
  putEquation(1, 1, "B01*2", 8.0f);
  putLabel(2, 1, "Total");
  // The three empty answers meet an equation, a label and a blank cell in turn.
  s.continueWith("/E{Enter}{Right}/E{Enter}{Right}/E{Enter}");
  EXPECT_TRUE(cellAt(1, 1).isNumber());  // the last computed value stays
  EXPECT_EQ(cellAt(1, 1).value, 8.0f);
  EXPECT_TRUE(cellAt(2, 1).isNumber());
  EXPECT_EQ(cellAt(2, 1).value, 0.0f);
  EXPECT_TRUE(cellAt(3, 1).isNumber());  // a blank cell becomes 0
  EXPECT_EQ(cellAt(3, 1).format, GENERAL_FORMAT);
  // Eighteen characters span B01 and C01 side by side, including the blank ninth column of each.
  EXPECT_EQ(s.text(3, screenColumnOf(2), 18), "    0.00     0.00 ");  // both drawn at once
}

// The answer ends at the comma, so a3 is dropped. A01 then refers to itself: 10 + 1 = 11 at entry,
// and two passes add 1 each, giving 13.
TEST(EquationCommand, TakesTheAnswerFieldAndUsesTheCellsOwnPreviousValue) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 10.0f);
  putNumber(1, 2, 1.0f);
  s.continueWith("/Ea1+a2,a3{Enter}");
  EXPECT_EQ(cellAt(1, 1).text, "A01+A02");
  EXPECT_EQ(cellAt(1, 1).value, 11.0f);
  s.continueWith("/C/C");
  EXPECT_EQ(cellAt(1, 1).value, 13.0f);
}

// The text is stored before it is evaluated, while the value is replaced only by a finished
// result. After a fault the two therefore disagree.
TEST(EquationCommand, AFaultKeepsTheNewTextWithTheOldValue) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 6.0f);
  s.continueWith("/Ea1/0{Enter}");
  EXPECT_EQ(cellAt(1, 1).text, "A01/0");
  EXPECT_EQ(cellAt(1, 1).value, 6.0f);
  EXPECT_EQ(s.contentsLine(),
            reported(faultCodes::DIVISION_BY_ZERO, faultLines::EVALUATE_DIVISION_BY_ZERO));
}

// ---- COMPUTE ----

TEST(ComputeCommand, MakesOneRowMajorPassReadingLaterCellsFromBeforeThePass) {
  Scenario s;
  s.runOnSheet("");
  putEquation(1, 1, "B01*2", 2.0f);
  putEquation(2, 1, "C01+1", 1.0f);
  putNumber(3, 1, 4.0f);
  putEquation(1, 2, "A02+1", 0.0f);  // refers to itself
  s.continueWith("/C");
  const RecordingFake::Write* notice = s.fake().find("Computing...");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->row, 1);
  EXPECT_EQ(notice->column, 1);
  // A01 is visited first and still reads B01 as 1, so it stays 2. B01 then becomes 4 + 1 = 5,
  // which A01 sees only in the next pass, as 5 * 2 = 10.
  EXPECT_EQ(cellAt(2, 1).value, 5.0f);
  EXPECT_EQ(cellAt(1, 1).value, 2.0f);
  EXPECT_EQ(cellAt(1, 2).value, 1.0f);
  s.continueWith("/C");
  EXPECT_EQ(cellAt(1, 1).value, 10.0f);
  EXPECT_EQ(cellAt(1, 2).value, 2.0f);
  EXPECT_EQ(s.text(3, 4, 8), "   10.00");
}

TEST(ComputeCommand, LabelsAndBlanksCountAsZeroAndPlainNumbersAreNotTouched) {
  Scenario s;
  s.runOnSheet("");
  putLabel(1, 1, "Total");
  putEquation(3, 1, "A01+B01+1", 0.0f);
  putNumber(4, 1, 5.0f);
  s.continueWith("/C");
  // A01 is a label and B01 is blank, so the sum is 0 + 0 + 1.
  EXPECT_EQ(cellAt(3, 1).value, 1.0f);
  EXPECT_EQ(cellAt(4, 1).value, 5.0f);
  EXPECT_EQ(s.attributeAt(3, screenColumnOf(3)), attributes::COMPUTED);
  // Neither drawn nor marked: the number set behind the screen's back is still not shown.
  EXPECT_EQ(s.attributeAt(3, screenColumnOf(4)), attributes::NORMAL);
  EXPECT_EQ(s.text(3, screenColumnOf(4), 8), "        ");
}

TEST(ComputeCommand, MarksComputedCellsOnlyWhileBoldIsOn) {
  // The mode is compared exactly, so a lower-case "on" counts as off.
  for (const char* bold : {"ON", "OFF", "on"}) {
    Scenario s;
    s.runOnSheet("");
    boldMode = bold;
    putEquation(1, 1, "1", 0.0f);
    putEquation(2, 3, "2", 0.0f);
    s.continueWith("/C");
    const int expected = boldMode == "ON" ? attributes::COMPUTED : attributes::NORMAL;
    EXPECT_EQ(s.attributeAt(screenRowOf(3), screenColumnOf(2)), expected) << bold;
    EXPECT_EQ(s.attributeAt(screenRowOf(3), screenColumnOf(2) + 7), expected) << bold;
    // The marking covers the eight columns of the number and leaves the ninth, the gap before the
    // next cell, as it was.
    EXPECT_EQ(s.attributeAt(screenRowOf(3), screenColumnOf(2) + 8), attributes::NORMAL);
    EXPECT_EQ(s.attributeAt(3, 4), attributes::HIGHLIGHT);  // the cursor is painted again
    EXPECT_EQ(s.text(screenRowOf(3), screenColumnOf(2), 8), "    2.00");
    // The cursor passing over a marked cell leaves it normal.
    s.continueWith("{Right}{Down}{Down}{Up}");
    // The cursor went down through B03 and up to B02. Leaving a cell resets its attribute to
    // normal and does not bring back the marking.
    EXPECT_EQ(s.attributeAt(screenRowOf(3), screenColumnOf(2)), attributes::NORMAL) << bold;
  }
}

TEST(ComputeCommand, WritesOnlyTheCellsWhoseShownTextChangedAndMarksThemAll) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 1.0f);
  putEquation(2, 1, "A01*2", 0.0f);
  putEquation(3, 1, "7", 0.0f);
  putEquation(1, 30, "A01+1", 0.0f);  // below the window
  s.continueWith("/C");
  // A30 also comes to 2.00, so a count of one shows both that B01 was drawn once and that the cell
  // below the window was not drawn at all.
  EXPECT_EQ(s.fake().timesWritten("    2.00"), 1);
  EXPECT_EQ(s.fake().timesWritten("    7.00"), 1);
  // Nothing changed: nothing is written again, yet every computed cell is marked once more.
  s.continueWith("{Right}{Right}{Right}{Left}{Left}{Left}/C");
  // The cursor has just walked over B01 and C01 and taken their marking off, so the marking found
  // below must come from the second pass.
  EXPECT_EQ(s.fake().timesWritten("    2.00"), 1);
  EXPECT_EQ(s.fake().timesWritten("    7.00"), 1);
  for (int column : {2, 3}) {
    EXPECT_EQ(s.attributeAt(3, screenColumnOf(column)), attributes::COMPUTED) << column;
    EXPECT_EQ(s.attributeAt(3, screenColumnOf(column) + 8), attributes::NORMAL) << column;
  }
  // A new value, a new global format and a screen written over are each drawn again.
  putNumber(1, 1, 3.0f);
  s.continueWith("/C");
  EXPECT_EQ(s.text(3, screenColumnOf(2), 9), "    6.00 ");
  // B01 went from 2 to 6 and was written again. C01 still shows 7.00, so its count must not rise.
  EXPECT_EQ(s.fake().timesWritten("    7.00"), 1);
  // Bold alone turned off and on: the same text loses its marking, then takes it again.
  boldMode = "OFF";
  s.continueWith("/C");
  EXPECT_EQ(s.attributeAt(3, screenColumnOf(3)), attributes::NORMAL);
  boldMode = "ON";
  s.continueWith("/C");
  EXPECT_EQ(s.attributeAt(3, screenColumnOf(3)), attributes::COMPUTED);
  // Switching bold changed the attributes alone; the characters were never sent again.
  EXPECT_EQ(s.fake().timesWritten("    7.00"), 1);
  boldMode = "OFF";
  globalFormat = 'I';
  s.continueWith("/C");
  EXPECT_EQ(s.text(3, screenColumnOf(2), 8), "       6");
  EXPECT_EQ(s.attributeAt(3, screenColumnOf(3)), attributes::NORMAL);  // the old marking goes
  // Neither the value nor the format of C01 changes here. The pass can find the damage only by
  // looking at what the page shows, not by remembering what it last drew.
  s.fake().placeCursor(3, screenColumnOf(3));
  s.fake().writeText("xxxxxxxxx");
  s.continueWith("/C");
  EXPECT_EQ(s.text(3, screenColumnOf(3), 8), "       7");
}

// The key arrives while the pass is running and is acted on between cells: A01 is finished and B01
// is never started.
TEST(ComputeCommand, EndStopsThePassAfterTheCellBeingProcessed) {
  Scenario s;
  s.runOnSheet("");
  putEquation(1, 1, "5", 0.0f);
  putEquation(2, 1, "6", 0.0f);
  s.continueWith("/C{Ahead}{End}");
  EXPECT_EQ(cellAt(1, 1).value, 5.0f);
  EXPECT_EQ(cellAt(2, 1).value, 0.0f);

  // Any other key typed during the pass waits for the main loop, which beeps for a letter.
  s.continueWith("/C{Ahead}x");
  EXPECT_EQ(cellAt(2, 1).value, 6.0f);
  EXPECT_EQ(s.beeps(), 1);
}

// A01 becomes 5 and keeps it. B01 then divides 5 by 0 and keeps its old 9, and C01 is left alone
// because nothing after the fault is visited.
TEST(ComputeCommand, AFaultEndsThePassAndKeepsTheCellsAlreadyDone) {
  Scenario s;
  s.runOnSheet("");
  putEquation(1, 1, "5", 0.0f);
  putEquation(2, 1, "A01/0", 9.0f);
  putEquation(3, 1, "7", 0.0f);
  s.continueWith("/C");
  EXPECT_EQ(cellAt(1, 1).value, 5.0f);
  EXPECT_EQ(cellAt(2, 1).value, 9.0f);
  EXPECT_EQ(cellAt(3, 1).value, 0.0f);  // not visited
  EXPECT_EQ(s.contentsLine(),
            reported(faultCodes::DIVISION_BY_ZERO, faultLines::EVALUATE_DIVISION_BY_ZERO));
  EXPECT_EQ(s.beeps(), 1);
}

TEST(ComputeCommand, TakesTheHighlightOffTheCursorWhileItRuns) {
  // The pass stops at B01's fault before it reaches the cursor's cell: while the message waits,
  // that cell shows no highlight.
  Scenario s;
  s.runOnSheet("");
  // A01 is blank and counts as zero, so this is 0 / 0, which is still reported as a division by
  // zero.
  putEquation(2, 1, "A01/0", 0.0f);
  putEquation(3, 1, "7", 0.0f);
  s.continueWith("{Right}{Right}/C");
  EXPECT_EQ(s.contentsLine(),
            reported(faultCodes::DIVISION_BY_ZERO, faultLines::EVALUATE_DIVISION_BY_ZERO));
  EXPECT_EQ(s.attributeAt(3, screenColumnOf(3)), attributes::NORMAL);
}

TEST(ComputeCommand, ReachesTheLastRowAndColumnOfTheGrid) {
  Scenario s;
  s.runOnSheet("");
  // Z49 comes a row before Y50 and reads it as 0, giving 1. Z50 comes last and sees both new
  // values: 1 * 2 = 2.
  putEquation(26, 49, "Y50+1", 0.0f);
  putEquation(25, 50, "2", 0.0f);
  putEquation(26, 50, "Z49*Y50", 0.0f);
  s.continueWith("/C");
  EXPECT_EQ(cellAt(26, 49).value, 1.0f);  // Y50 not yet computed
  EXPECT_EQ(cellAt(25, 50).value, 2.0f);
  EXPECT_EQ(cellAt(26, 50).value, 2.0f);
}

TEST(ComputeCommand, VisitsOnlyTheSheetInUse) {
  Scenario s;
  s.runOnSheet("");
  maxCol = 3;
  maxRow = 2;
  applySheetSize();
  putEquation(3, 2, "1", 0.0f);
  // With three columns and two rows in use, D01 lies one column outside the sheet and A03 one row
  // below it. Both must keep their 0.
  putEquation(4, 1, "1", 0.0f);
  putEquation(1, 3, "1", 0.0f);
  s.continueWith("/C");
  EXPECT_EQ(cellAt(3, 2).value, 1.0f);
  EXPECT_EQ(cellAt(4, 1).value, 0.0f);
  EXPECT_EQ(cellAt(1, 3).value, 0.0f);
}

// ---- TOTAL and AVERAGE ----

TEST(TotalCommand, AddsTheRangeRowByRowAndMarksTheAddedCells) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 1.0f);
  putNumber(2, 1, 2.0f);
  putNumber(1, 2, 3.0f);
  putNumber(2, 2, 4.0f);
  s.continueWith("{Right}{Right}/Ta1{Enter}b2{Enter}");
  const Cell& cell = cellAt(3, 1);
  EXPECT_EQ(cell.text, "A01+B01+A02+B02");
  EXPECT_EQ(cell.format, GENERAL_FORMAT);
  EXPECT_EQ(cell.value, 10.0f);
  EXPECT_EQ(s.attributeAt(screenRowOf(1), screenColumnOf(1)), attributes::COMPUTED);
  EXPECT_EQ(s.attributeAt(screenRowOf(2), screenColumnOf(2)), attributes::COMPUTED);
  // C02 lies right beside the range, so it shows that the marking stops at the last added column.
  EXPECT_EQ(s.attributeAt(screenRowOf(2), screenColumnOf(3)), attributes::NORMAL);
  EXPECT_EQ(s.contentsLine(), "C01= 10   A01+B01+A02+B02");
}

// The count follows the slash after a blank: b9 to c12 is 2 columns by 4 rows, hence "/ 8". No
// parentheses are needed, because equations are worked out from left to right and the division
// applies to the sum so far.
TEST(TotalCommand, WritesTwoDigitRowsAndTheAverageDividesTheWholeSum) {
  struct Case {
    std::string keys;
    std::string text;
  } cases[] = {
      {"/Ta1{Enter}a1{Enter}", "A01"},
      {"/Aa1{Enter}a1{Enter}", "A01/ 1"},
      {"/Ta9{Enter}a10{Enter}", "A09+A10"},
      {"/Aa1{Enter}a4{Enter}", "A01+A02+A03+A04/ 4"},
      {"/Ab9{Enter}c12{Enter}", "B09+C09+B10+C10+B11+C11+B12+C12/ 8"},
  };
  for (const Case& c : cases) {
    Scenario s;
    // The cursor goes to E01, which is in none of the ranges, so no equation refers to its own
    // cell.
    s.runOnSheet("{Right}{Right}{Right}{Right}");
    s.continueWith(c.keys);
    EXPECT_EQ(cellAt(5, 1).text, c.text) << c.keys;
  }
}

TEST(AverageCommand, CountsLabelAndBlankCellsButAddsThemAsZero) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 6.0f);
  putLabel(1, 2, "x");
  putNumber(1, 4, 2.0f);
  s.continueWith("{Right}/Aa1{Enter}a4{Enter}");
  // (6 + 0 + 0 + 2) / 4 = 2. Counting just the two numbers would give 4, and dividing before
  // adding would give 6.5.
  EXPECT_EQ(cellAt(2, 1).value, 2.0f);
  EXPECT_EQ(s.text(3, 13, 8), "    2.00");
}

// B01 holds 10 when the total is entered, so it becomes 1 + 10 = 11, and the next pass makes it 1
// + 11 = 12. Its number code 4 survives both.
TEST(TotalCommand, TheCurrentCellInsideTheRangeAddsItsOwnPreviousValue) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 1.0f);
  putNumber(2, 1, 10.0f, '4');
  s.continueWith("{Right}/Ta1{Enter}b1{Enter}");
  EXPECT_EQ(cellAt(2, 1).value, 11.0f);
  EXPECT_EQ(cellAt(2, 1).format, '4');
  s.continueWith("/C");
  EXPECT_EQ(cellAt(2, 1).value, 12.0f);
}

TEST(TotalCommand, ARefusedRangeLeavesTheCurrentCellExactlyAsItWas) {
  for (const char* command : {"/T", "/A"}) {
    // The first range ends before it starts; the second is cancelled at its end cell. In both
    // cases the cell must not have been touched before the range was accepted.
    for (const char* range : {"c3{Enter}a1{Enter}{Enter}", "a1{Enter}{#191}{Enter}"}) {
      Scenario s;
      s.runOnSheet("");
      putLabel(1, 1, "Total");
      putNumber(1, 2, 5.0f);
      s.continueWith(std::string(command) + range);
      const Cell& cell = cellAt(1, 1);
      EXPECT_EQ(cell.format, LABEL_FORMAT) << command << range;
      EXPECT_EQ(cell.text, "Total") << command << range;
      EXPECT_EQ(cell.value, 0.0f) << command << range;
    }
  }
}

TEST(TotalCommand, TheWholeGridGivesTheLongestTexts) {
  Scenario s;
  s.runOnSheet("");
  s.continueWith("/Ta1{Enter}z50{Enter}");
  // The grid has 26 * 50 = 1300 cells. Their references take 3900 characters and the plus signs
  // between them 1299, together 5199. The average adds the six characters of "/ 1300".
  EXPECT_EQ(cellAt(1, 1).text.size(), 5199u);
  EXPECT_EQ(cellAt(1, 1).text.substr(0, 12), "A01+B01+C01+");
  EXPECT_EQ(cellAt(1, 1).text.substr(5199 - 7), "Y50+Z50");
  s.continueWith("/Aa1{Enter}z50{Enter}");
  EXPECT_EQ(cellAt(1, 1).text.size(), 5205u);
  EXPECT_EQ(cellAt(1, 1).text.substr(5199), "/ 1300");
}

TEST(TotalCommand, MarksOnlyTheAddedCellsTheWindowShows) {
  // The range reaches past the window's last column and row: nothing beside the window (screen
  // columns 76 to 80) nor the status line below it takes the marking.
  Scenario s;
  s.runOnSheet("");
  s.continueWith("/Tg20{Enter}j24{Enter}");
  EXPECT_EQ(cellAt(1, 1).text.substr(0, 16), "G20+H20+I20+J20+");
  // H22 is the bottom right cell of the window, so the marking does reach its very edge.
  EXPECT_EQ(s.attributeAt(screenRowOf(22), screenColumnOf(8)), attributes::COMPUTED);
  for (int row = screenRowOf(20); row <= SCREEN_ROWS; ++row) {
    for (int column = 76; column <= SCREEN_COLS; ++column) {
      EXPECT_NE(s.attributeAt(row, column), attributes::COMPUTED) << row << "," << column;
    }
  }
  for (int column = 1; column <= SCREEN_COLS; ++column) {
    EXPECT_NE(s.attributeAt(SCREEN_ROWS, column), attributes::COMPUTED) << column;
  }
}

TEST(TotalCommand, AnOverflowKeepsTheNewTextWithTheOldValue) {
  Scenario s;
  s.runOnSheet("");
  // Each number fits in a float, but their sum of 6e38 does not.
  putNumber(1, 1, 3e38f);
  putNumber(1, 2, 3e38f);
  putLabel(2, 1, "Sum");
  s.continueWith("{Right}/Ta1{Enter}a2{Enter}");
  EXPECT_EQ(cellAt(2, 1).text, "A01+A02");
  EXPECT_EQ(cellAt(2, 1).format, GENERAL_FORMAT);
  EXPECT_EQ(cellAt(2, 1).value, 0.0f);
  EXPECT_EQ(s.contentsLine(), reported(faultCodes::OVERFLOW, faultLines::EVALUATE_OVERFLOW));
}

// ---- MODIFY ----

TEST(ModifyCommand, FoldsTheFragmentIntoNumberCellsOnly) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 10.0f);
  putLabel(1, 2, "Label");
  putNumber(1, 3, 20.0f, '0');
  putEquation(1, 4, "B01", 3.0f);
  s.continueWith("/M*1.1{Enter}a1{Enter}a5{Enter}");
  const RecordingFake::Write* notice = s.fake().find("Modifying...");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->row, 1);
  EXPECT_EQ(notice->column, 1);
  // The product is formed in float, as the cells hold it, so that the comparison can be exact.
  EXPECT_EQ(cellAt(1, 1).value, 10.0f * 1.1f);
  EXPECT_EQ(cellAt(1, 2).text, "Label");
  EXPECT_TRUE(cellAt(1, 2).isLabel());
  EXPECT_EQ(cellAt(1, 3).value, 20.0f * 1.1f);
  EXPECT_EQ(cellAt(1, 3).format, '0');
  EXPECT_TRUE(cellAt(1, 3).text.empty());
  // An equation is skipped like a label, although it has a value: its text and its old result both
  // stay.
  EXPECT_EQ(cellAt(1, 4).text, "B01");
  EXPECT_EQ(cellAt(1, 4).value, 3.0f);
  EXPECT_TRUE(cellAt(1, 5).isBlank());
  // Modified cells are drawn and marked; skipped ones are not.
  EXPECT_EQ(s.text(screenRowOf(3), 4, 8), "      22");
  EXPECT_EQ(s.attributeAt(screenRowOf(3), 4), attributes::COMPUTED);
  EXPECT_EQ(s.attributeAt(screenRowOf(4), 4), attributes::NORMAL);
}

TEST(ModifyCommand, TakesTheHighlightOffTheCursorWhileItRuns) {
  // A01's fault stops the pass: while the message waits, the cursor's cell C01 shows no
  // highlight.
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 10.0f);
  putNumber(3, 1, 4.0f);
  s.continueWith("{Right}{Right}/M/0{Enter}a1{Enter}c1{Enter}");
  EXPECT_EQ(s.contentsLine(),
            reported(faultCodes::DIVISION_BY_ZERO, faultLines::EVALUATE_DIVISION_BY_ZERO));
  EXPECT_EQ(cellAt(1, 1).value, 10.0f);
  EXPECT_EQ(s.attributeAt(3, screenColumnOf(3)), attributes::NORMAL);
}

TEST(ModifyCommand, CellsOutsideTheWindowChangeWithoutBeingDrawn) {
  // A01 was drawn by a first MODIFY, then the window moved down past it: modified again, with
  // its value changed or not, it is not drawn anywhere.
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 10.0f);
  s.continueWith("/M*1{Enter}a1{Enter}a1{Enter}{PgDn}");
  // These are the first and last rows of the window, where a cell scrolled out of sight might
  // wrongly be drawn.
  const std::string rowsBefore = s.row(3) + s.row(24);
  s.continueWith("/M*1{Enter}a1{Enter}a1{Enter}/M*2{Enter}a1{Enter}a1{Enter}");
  EXPECT_EQ(cellAt(1, 1).value, 20.0f);
  EXPECT_EQ(s.row(3) + s.row(24), rowsBefore);
  EXPECT_EQ(s.fake().timesWritten("   20.00"), 0);
}

// The cell's value is the running result that the fragment carries on from: (10 + 1) * 2 = 22,
// with no precedence for the multiplication. A fragment without a leading operator is added, so 5
// gives 15, and an empty one leaves 10.
TEST(ModifyCommand, TheFragmentContinuesEachValueFromLeftToRight) {
  struct Case {
    std::string fragment;
    float result;  // for a cell holding 10, with B01 holding 4
  } cases[] = {
      {"*2+1", 21.0f}, {"+1*2", 22.0f}, {"5", 15.0f},       {"/2", 5.0f},
      {"-b1", 6.0f},   {"+b1", 14.0f},  {"*(1+B1)", 50.0f}, {"", 10.0f},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.runOnSheet("");
    putNumber(1, 1, 10.0f);
    putNumber(2, 1, 4.0f);
    // The cursor waits on B01, so that its highlight does not hide the marking of A01.
    s.continueWith("{Right}/M" + c.fragment + "{Enter}a1{Enter}a1{Enter}");
    EXPECT_EQ(cellAt(1, 1).value, c.result) << c.fragment;
    // Drawn and marked even when the value stays.
    EXPECT_EQ(s.attributeAt(screenRowOf(1), 4), attributes::COMPUTED) << c.fragment;
    EXPECT_NE(s.text(screenRowOf(1), 4, 8), "        ") << c.fragment;
  }
}

// The fragment is not shifted from cell to cell. A01 becomes 3 + 3 = 6, and A02 then adds that new
// value: 5 + 6 = 11.
TEST(ModifyCommand, ReferencesAreAbsoluteAndSeeCellsModifiedEarlier) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 3.0f);
  putNumber(1, 2, 5.0f);
  s.continueWith("/M+a1{Enter}a1{Enter}a2{Enter}");
  EXPECT_EQ(cellAt(1, 1).value, 6.0f);
  EXPECT_EQ(cellAt(1, 2).value, 11.0f);
}

TEST(ModifyCommand, AFaultStopsAtTheCellWhereItOccurs) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 3.0f);
  putNumber(1, 2, 5.0f);
  putNumber(1, 3, 7.0f);
  // A01 becomes 0 / 3; A02 then divides by the new A01.
  s.continueWith("/M*(0)/a1{Enter}a1{Enter}a3{Enter}");
  EXPECT_EQ(cellAt(1, 1).value, 0.0f);
  EXPECT_EQ(cellAt(1, 2).value, 5.0f);
  // The fragment is never stored in a cell, so the one that faulted is still a plain number.
  EXPECT_TRUE(cellAt(1, 2).isNumber());
  EXPECT_EQ(cellAt(1, 3).value, 7.0f);
  EXPECT_EQ(s.contentsLine(),
            reported(faultCodes::DIVISION_BY_ZERO, faultLines::EVALUATE_DIVISION_BY_ZERO));
}

TEST(ModifyCommand, ARefusedRangeChangesNothing) {
  Scenario s;
  s.runOnSheet("");
  putNumber(1, 1, 3.0f);
  s.continueWith("/M*2{Enter}a1{Enter}{#191}{Enter}");
  EXPECT_EQ(cellAt(1, 1).value, 3.0f);
  EXPECT_EQ(s.beeps(), 0);
  // Whatever range came before: a cancel at the end cell modifies nothing.
  s.continueWith("/M*2{Enter}a1{Enter}a1{Enter}");
  EXPECT_EQ(cellAt(1, 1).value, 6.0f);
  s.continueWith("/M*2{Enter}a1{Enter}{#191}{Enter}");
  // Had the cancelled command fallen back on the earlier range a1 to a1, the value would now be
  // 12.
  EXPECT_EQ(cellAt(1, 1).value, 6.0f);
}

TEST(ModifyCommand, CellsOffTheWindowAreNeitherDrawnNorMarked) {
  Scenario s;
  s.runOnSheet("");
  boldMode = "ON";
  putNumber(8, 1, 1.0f);
  putNumber(9, 1, 5.0f);  // column I, right of the window
  s.continueWith("/M*2{Enter}h1{Enter}i1{Enter}");
  // The sheet changes even where the window does not reach; what is left out is the drawing and
  // the marking.
  EXPECT_EQ(cellAt(9, 1).value, 10.0f);
  EXPECT_EQ(s.text(screenRowOf(1), screenColumnOf(8), 8), "    2.00");
  EXPECT_EQ(s.attributeAt(screenRowOf(1), screenColumnOf(8)), attributes::COMPUTED);
  // Column I would start at screen column 76, past the window's last.
  EXPECT_EQ(s.text(screenRowOf(1), 76, 5), "     ");
  for (int column = 76; column <= 80; ++column) {
    EXPECT_EQ(s.attributeAt(screenRowOf(1), column), attributes::NORMAL) << column;
  }
}

}  // namespace
}  // namespace tabulon
