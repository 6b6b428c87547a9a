// The command menu line, its dispatch by letter in either case, and the HELP screen.
#include <gtest/gtest.h>

#include "core/sheet.h"
#include "tests/support/scenario.h"

namespace tabulon {
namespace {

// The line is 64 characters long, its closing blank included, which is why column 64 is the last
// one checked for colour.
const std::string MENU_LINE = "Command set: (A,B,C,D,E,F,G,H,I,J,L,M,N,P,Q,R,S,T,W,Z) [H=Help] ";

TEST(CommandMenu, ShowsItsLineInLightBlueAndFollowsTheLocksWhileWaiting) {
  Scenario s;
  // The script stops inside the menu. {CapsOn} does not answer it and only updates the lock status
  // on row 25.
  s.runOnSheet("/{CapsOn}");
  EXPECT_EQ(s.row(1).substr(0, MENU_LINE.size()), MENU_LINE);
  EXPECT_EQ(s.attributeAt(1, 1), 9);
  EXPECT_EQ(s.attributeAt(1, 64), 9);
  EXPECT_EQ(s.text(25, 64, 8), "Caps On ");
}

TEST(CommandMenu, KeysThatAreNoCommandCloseItSilently) {
  for (std::string key : {"k", "K", "7", "{Esc}", "{Enter}", "{Right}", "{F1}", "O", "x", "{#0}"}) {
    Scenario s;
    s.runOnSheet("/" + key);
    EXPECT_EQ(s.contentsLine(), "A01=(blank)") << key;
    EXPECT_EQ(s.beeps(), 0) << key;
    EXPECT_EQ(s.attributeAt(1, 1), 7) << key;
  }
}

TEST(CommandMenu, LettersWorkInEitherCaseFromSlashOrQuestionMark) {
  for (std::string keys : {"/g", "/G", "?g", "?G"}) {
    Scenario s;
    s.runOnSheet(keys);
    EXPECT_EQ(trimmedRight(s.row(1)), "Goto:") << keys;
    EXPECT_EQ(s.attributeAt(1, 1), 7) << keys;  // the command's question is not blue
  }
}

TEST(Help, ShowsItsScreenAndReturnsToAFreshSheet) {
  Scenario s;
  s.runOnSheet("{Right}/h");
  // The coloured title fills 78 characters, 32 + 12 + 34; the last two blanks complete the
  // 80-column row in the normal attribute.
  EXPECT_EQ(s.row(1), std::string(32, ' ') + "Command Help" + std::string(34, ' ') + "  ");
  EXPECT_EQ(s.attributeAt(1, 1), 14 + 16);
  EXPECT_EQ(s.attributeAt(1, 78), 14 + 16);
  EXPECT_EQ(s.attributeAt(1, 79), 7);
  EXPECT_EQ(trimmedRight(s.row(2)),
            "/A  AVERAGE  -generate the equation for averaging a series of cells");
  EXPECT_EQ(trimmedRight(s.row(17)),
            "/R  REPLICATE cells. Equations can be copied Relative to their position");
  EXPECT_EQ(trimmedRight(s.row(21)),
            "/Z -changes the maximum Row and Column, and the printer defaults");
  EXPECT_EQ(s.attributeAt(2, 1), 11);
  // The string is indexed from 0, so [13] is screen column 14, where the dashes line up.
  for (int row : {2, 6, 10, 16, 20}) EXPECT_EQ(s.row(row)[13], '-') << row;
  EXPECT_EQ(trimmedRight(s.row(23)),
            "Other keys: [HOME]=refresh [END]=stop [=/+]=enter value [']=enter label");
  EXPECT_EQ(s.row(25), "Press any key to continue..." + std::string(52, ' '));
  EXPECT_EQ(s.attributeAt(25, 78), 14 + 16);
  EXPECT_EQ(s.attributeAt(25, 79), 7);  // 78 characters: the last two columns stay normal
}

TEST(Help, AnyKeyReturnsToAFreshlyDrawnSheet) {
  Scenario s;
  // {Left} is used up by the help screen; acted on, it would have moved the current cell back to
  // A01.
  s.runOnSheet("'one{Enter}{Right}/h{Left}");  // an extended key counts as any key
  EXPECT_EQ(s.contentsLine(), "B01=(blank)");
  // Twelve characters: a two-digit row number, the separator and a cell nine wide. B01 therefore
  // starts at column 13.
  EXPECT_EQ(s.text(3, 1, 12), "01\xDDone      ");
  EXPECT_EQ(trimmedRight(s.row(23)), "21\xDD");  // the help text is gone
  EXPECT_EQ(s.attributeAt(3, 13), 112);
}

TEST(Help, EndDuringTheRedrawLeavesTheRestOfTheWindowBlank) {
  Scenario s;
  s.runOnSheet("'one{Enter}.A2{Enter}'two{Enter}");
  s.continueWith("/h{Enter}");
  EXPECT_EQ(s.text(4, 4, 9), "two      ");
  // {Ahead} has {End} waiting while the sheet is being redrawn, so it cuts the drawing short. The
  // cells themselves are kept, as the full redraw by {Home} shows.
  s.continueWith("/h{Enter}{Ahead}{End}");
  EXPECT_EQ(s.text(3, 4, 9), "one      ");
  EXPECT_EQ(s.text(4, 4, 9), std::string(9, ' '));  // the redraw stopped after the first cell
  s.continueWith("{Home}");
  EXPECT_EQ(s.text(4, 4, 9), "two      ");
}

TEST(Quit, LeavesTheSheetOnScreen) {
  Scenario s;
  s.runOnSheet("'Kept{Enter}/q");
  EXPECT_TRUE(s.quit());
  EXPECT_EQ(s.text(3, 4, 9), "Kept     ");
  EXPECT_EQ(s.fake().screen().cursorRow(), 22);
  EXPECT_EQ(s.fake().screen().cursorColumn(), 1);
}

TEST(New, StartsOverFromTheTitleBox) {
  Scenario s;
  // This script ends at the title box; the next one adds a blank, which answers it and leads on to
  // the new sheet.
  s.runOnSheet("'Gone{Enter}/n");
  EXPECT_EQ(s.text(7, 23, 22), "Tabulon - Spread sheet");
  Scenario again;
  again.runOnSheet("'Gone{Enter}/n ");
  EXPECT_TRUE(cellAt(1, 1).isBlank());
  EXPECT_EQ(again.contentsLine(), "A01=(blank)");

  Scenario settings;  // every setting goes back to its start value, the size included
  settings.runOnSheet("/jr/wc/z10{Enter}5{Enter}60{Enter}out.txt{Enter}OFF{Enter}/n ");
  // The start value differs from the blank that switching the jump off in the menu leaves behind.
  EXPECT_EQ(jumpDir, '\0');
  EXPECT_EQ(titleMode, ' ');
  EXPECT_EQ(maxRow, 50);
  EXPECT_EQ(maxCol, 26);
  EXPECT_EQ(lastColLetter, 'Z');
  EXPECT_EQ(printerWidth, 80);
  EXPECT_EQ(printerDevice, "lpt1:");
  EXPECT_EQ(boldMode, "ON");
  // The 10 by 5 sheet set above would show neither row 22 nor column H. Column letters stand nine
  // columns apart, so H is at 7 + 7 * 9 = 70.
  EXPECT_EQ(settings.text(24, 1, 3), "22\xDD");
  EXPECT_EQ(settings.text(2, 7, 1), "A");
  EXPECT_EQ(settings.text(2, 70, 1), "H");
}

}  // namespace
}  // namespace tabulon
