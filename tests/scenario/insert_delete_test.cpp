// INSERT and DELETE through the menu: the question, the moves in both directions, the blanked row
// or column, the equations that follow the cells, and a current cell outside the sheet in use.
#include <gtest/gtest.h>

#include <string>

#include "core/platform.h"
#include "core/sheet.h"
#include "tests/support/cell_setup.h"
#include "tests/support/scenario.h"

namespace tabulon {
namespace {

// Row 1 of column `column` holds a label naming that column, and row 2 a number of its column.
void labelColumns() {
  for (int column = 1; column <= GRID_COLS; ++column) {
    putLabel(column, 1, std::string(1, columnLetter(column)));
    putNumber(column, 2, static_cast<float>(column));
  }
}

TEST(InsertCommand, AsksRowOrColumnAndAnyOtherKeyChangesNothing) {
  for (const char* key : {"{Enter}", "{Esc}", "x", "{Right}", "{Ins}"}) {
    Scenario s;
    s.runOnSheet("");
    labelColumns();
    s.continueWith(std::string("/I") + key);
    EXPECT_NE(s.fake().find("Insert a (R)ow, (C)olumn, or none (RETURN): "), nullptr) << key;
    EXPECT_EQ(s.fake().find("Inserting..."), nullptr) << key;
    EXPECT_EQ(cellAt(1, 1).text, "A") << key;
    EXPECT_EQ(cellAt(1, 2).value, 1.0f) << key;
    EXPECT_EQ(s.beeps(), 0) << key;
  }
  Scenario s;
  s.runOnSheet("");
  labelColumns();
  s.continueWith("/D{Enter}");
  EXPECT_NE(s.fake().find("Delete a (R)ow, (C)olumn, or none (RETURN): "), nullptr);
  EXPECT_EQ(s.fake().find("Deleting..."), nullptr);
  EXPECT_EQ(cellAt(1, 1).text, "A");
}

TEST(InsertCommand, AColumnPushesTheLastColumnOffTheSheetAndTheEquationsFollow) {
  Scenario s;
  s.runOnSheet("");
  labelColumns();
  putEquation(1, 3, "A01+C01+Z01", 9.0f);
  putEquation(5, 3, "C02*2", 6.0f);
  s.continueWith("{Right}{Right}/ic");
  const RecordingFake::Write* notice = s.fake().find("Inserting...");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->row, 1);
  EXPECT_EQ(notice->column, 1);
  EXPECT_EQ(cellAt(2, 1).text, "B");
  EXPECT_TRUE(cellAt(3, 1).isBlank());
  EXPECT_TRUE(cellAt(3, 2).isBlank());
  EXPECT_EQ(cellAt(3, 2).value, 0.0f);
  EXPECT_EQ(cellAt(4, 1).text, "C");
  EXPECT_EQ(cellAt(4, 2).value, 3.0f);
  EXPECT_EQ(cellAt(26, 1).text, "Y");  // the former Z is lost
  EXPECT_EQ(cellAt(1, 3).text, "A01+D01+[01");
  EXPECT_EQ(cellAt(1, 3).value, 9.0f);    // nothing is recomputed
  EXPECT_EQ(cellAt(6, 3).text, "D02*2");  // the equation moved and follows its cell
  EXPECT_EQ(cellAt(6, 3).value, 6.0f);
  EXPECT_EQ(curCol, 3);  // the cursor stays, now on the blank column
  EXPECT_EQ(s.contentsLine(), "C01=(blank)");
  EXPECT_EQ(s.text(screenRowOf(1), screenColumnOf(4), 9), "C        ");  // drawn again
  EXPECT_EQ(s.text(screenRowOf(1), screenColumnOf(3), 9), "         ");
}

TEST(InsertCommand, ARowMovesTheRowsBelowDownAndTheirReferencesFollow) {
  Scenario s;
  s.runOnSheet("");
  for (int row = 1; row <= GRID_ROWS; ++row) putNumber(2, row, static_cast<float>(row));
  putEquation(1, 1, "B02+B03+B50", 55.0f);
  s.continueWith("{Down}{Down}/Ir");
  EXPECT_EQ(cellAt(2, 2).value, 2.0f);
  EXPECT_TRUE(cellAt(2, 3).isBlank());
  EXPECT_EQ(cellAt(2, 4).value, 3.0f);
  EXPECT_EQ(cellAt(2, 50).value, 49.0f);  // the former row 50 is lost
  EXPECT_EQ(cellAt(1, 1).text, "B02+B04+B51");
  EXPECT_EQ(s.contentsLine(), "A03=(blank)");
}

TEST(DeleteCommand, ColumnAMovesEveryColumnLeftAndBlanksTheLastOne) {
  Scenario s;
  s.runOnSheet("");
  labelColumns();
  putEquation(3, 3, "A01+B01", 3.0f);
  s.continueWith("/dC");
  const RecordingFake::Write* notice = s.fake().find("Deleting...");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->row, 1);
  EXPECT_EQ(notice->column, 1);
  EXPECT_EQ(cellAt(1, 1).text, "B");
  EXPECT_EQ(cellAt(25, 2).value, 26.0f);
  EXPECT_TRUE(cellAt(26, 1).isBlank());
  EXPECT_TRUE(cellAt(26, 2).isBlank());
  EXPECT_EQ(cellAt(2, 3).text, "@01+A01");
  EXPECT_EQ(cellAt(2, 3).value, 3.0f);
  EXPECT_EQ(s.contentsLine(), "A01=B");  // the cursor holds the former neighbour
  EXPECT_EQ(s.text(screenRowOf(2), screenColumnOf(1), 8), "    2.00");
}

TEST(DeleteCommand, RowOneMovesEveryRowUpAndBlanksTheLastOne) {
  Scenario s;
  s.runOnSheet("");
  for (int row = 1; row <= GRID_ROWS; ++row) putNumber(1, row, static_cast<float>(row));
  putEquation(2, 3, "A01+A02+A03", 6.0f);
  s.continueWith("/DR");
  EXPECT_EQ(cellAt(1, 1).value, 2.0f);
  EXPECT_EQ(cellAt(1, 49).value, 50.0f);
  EXPECT_TRUE(cellAt(1, 50).isBlank());
  EXPECT_EQ(cellAt(2, 2).text, "A00+A01+A02");
  EXPECT_EQ(cellAt(2, 2).value, 6.0f);
  EXPECT_TRUE(cellAt(2, 3).isBlank());
}

TEST(DeleteCommand, ARowInTheMiddleLeavesTheRowsAboveAndTheirReferences) {
  Scenario s;
  s.runOnSheet("");
  putEquation(1, 1, "B02+B03+B04", 0.0f);
  putLabel(1, 2, "B03 stays");
  s.continueWith("{Down}{Down}/Dr");
  EXPECT_EQ(cellAt(1, 1).text, "B02+B02+B03");
  EXPECT_EQ(cellAt(1, 2).text, "B03 stays");  // labels are never rewritten
}

TEST(InsertDelete, TheLastColumnInUseIsOnlyBlankedAndItsReferencesMoveOneLetter) {
  for (const char* command : {"/IC", "/DC"}) {
    Scenario s;
    s.runOnSheet("");
    maxCol = 10;
    applySheetSize();
    labelColumns();
    putEquation(1, 3, "J01+K01", 0.0f);
    s.continueWith(std::string("/GJ1{Enter}") + command);
    ASSERT_EQ(curCol, 10) << command;
    EXPECT_EQ(cellAt(9, 1).text, "I") << command;
    EXPECT_TRUE(cellAt(10, 1).isBlank()) << command;
    EXPECT_EQ(cellAt(11, 1).text, "K") << command;  // past the sheet in use: untouched
    const std::string expected = command[1] == 'I' ? "K01+K01" : "I01+K01";
    EXPECT_EQ(cellAt(1, 3).text, expected) << command;
  }
}

TEST(InsertDelete, EquationsInTheLastRowOrColumnInUseAreRewrittenToo) {
  struct Case {
    const char* keys;
    int lastColumn, lastRow;  // the sheet in use
    int column, row;          // where the equation starts
    int endColumn, endRow;    // and where it ends up
    const char* equation;
    const char* rewritten;
  };
  const Case cases[] = {
      {".A15{Enter}/IR", 26, 50, 26, 10, 26, 10, "B20+Z30", "B21+Z31"},  // column Z stays
      {".A15{Enter}/IR", 26, 50, 1, 49, 1, 50, "B20+Z30", "B21+Z31"},    // moved into row 50
      {".B1{Enter}/IC", 26, 50, 25, 5, 26, 5, "C20+Y30", "D20+Z30"},     // moved into column Z
      // A smaller sheet: its last column J and row 10; Z is no reference there.
      {".A6{Enter}/IR", 10, 10, 10, 3, 10, 3, "B08+Z08", "B09+Z08"},
      {".A2{Enter}/IR", 10, 10, 1, 9, 1, 10, "B08+Z08", "B09+Z08"},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.runOnSheet("");
    maxCol = static_cast<int16_t>(c.lastColumn);
    maxRow = static_cast<int16_t>(c.lastRow);
    applySheetSize();
    putEquation(c.column, c.row, c.equation, 0.0f);
    s.continueWith(c.keys);
    EXPECT_EQ(cellAt(c.endColumn, c.endRow).text, c.rewritten) << c.keys << " " << c.row;
  }
}

TEST(InsertDelete, ACurrentCellOutsideTheSheetInUseTouchesNoCell) {
  for (const char* command : {"/IC", "/DC", "/IR", "/DR"}) {
    Scenario s;
    s.runOnSheet("");
    labelColumns();
    putEquation(1, 3, "E01+F01+A02", 0.0f);
    putLabel(1, 6, "row 6");
    putLabel(1, 8, "row 8");  // the cursor's row, outside the sheet in use
    curCol = 8;               // the sheet shrank under the cursor
    curRow = 8;
    maxCol = 5;
    maxRow = 6;
    applySheetSize();
    s.continueWith(command);
    EXPECT_NE(s.fake().find(command[1] == 'I' ? "Inserting..." : "Deleting..."), nullptr);
    for (int column = 1; column <= GRID_COLS; ++column) {
      EXPECT_EQ(cellAt(column, 1).text, std::string(1, columnLetter(column))) << command;
    }
    EXPECT_EQ(cellAt(1, 3).text, "E01+F01+A02") << command;
    EXPECT_EQ(cellAt(1, 6).text, "row 6") << command;
    EXPECT_EQ(cellAt(1, 8).text, "row 8") << command;
  }
}

}  // namespace
}  // namespace tabulon
