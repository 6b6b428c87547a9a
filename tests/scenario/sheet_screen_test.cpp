// Start-up, the empty sheet screen, the status line and the keys of the main loop.
#include <gtest/gtest.h>

#include "core/display.h"
#include "core/platform.h"
#include "core/sheet.h"
#include "tests/support/scenario.h"

namespace tabulon {
namespace {

const std::string BOX_TOP = "\xC9" + std::string(39, '\xCD') + "\xBB";
const std::string BOX_SIDE = "\xBA" + std::string(39, ' ') + "\xBA";
const std::string BOX_BOTTOM = "\xC8" + std::string(39, '\xCD') + "\xBC";

TEST(StartUp, TitleBoxWaitsForTheSpaceBar) {
  Scenario s;
  s.run("x{Enter}{Down}");  // anything but the space bar leaves the box up
  EXPECT_EQ(s.text(5, 17, 41), BOX_TOP);
  for (int row = 6; row <= 15; ++row) {
    if (row == 7) continue;  // holds the title
    EXPECT_EQ(s.text(row, 17, 41), BOX_SIDE) << row;
  }
  EXPECT_EQ(s.text(16, 17, 41), BOX_BOTTOM);
  EXPECT_EQ(s.attributeAt(5, 17), 9);
  EXPECT_EQ(s.text(7, 23, 22), "Tabulon - Spread sheet");
  EXPECT_EQ(s.attributeAt(7, 23), 7);
  EXPECT_EQ(s.text(20, 25, 26), "Press SPACE to continue...");
  EXPECT_EQ(s.attributeAt(20, 25), 14);
  EXPECT_EQ(s.beeps(), 0);
}

TEST(StartUp, SpaceBarShowsTheEmptyGrid) {
  Scenario s;
  s.runOnSheet("");
  EXPECT_EQ(s.contentsLine(), "A01=(blank)");
  std::string header;
  for (char letter = 'A'; letter <= 'H'; ++letter) {
    header += std::string(3, '\xDB') + ' ' + letter + ' ' + std::string(3, '\xDB');
  }
  EXPECT_EQ(s.row(2), "  " + header + std::string(6, ' '));
  EXPECT_EQ(s.text(3, 1, 3), "01\xDD");
  EXPECT_EQ(s.text(24, 1, 3), "22\xDD");
  EXPECT_EQ(s.text(3, 4, 72), std::string(72, ' '));
  // The highlight covers the first 8 of A01's 9 columns.
  for (int column = 4; column <= 11; ++column) EXPECT_EQ(s.attributeAt(3, column), 112);
  EXPECT_EQ(s.attributeAt(3, 12), 7);
  EXPECT_EQ(maxRow, 50);
  EXPECT_EQ(maxCol, 26);
  EXPECT_EQ(visRows, 22);
  EXPECT_EQ(visCols, 8);
}

TEST(SheetScreen, ASmallSheetShowsOnlyItsRowsAndColumns) {
  Scenario s;
  s.runOnSheet(
      "/Z5{Enter}3{Enter}{Enter}{Enter}{Enter}'aaa{Enter}{Right}'bbb{Enter}{Right}'ccc{Enter}");
  std::string header;
  for (char letter = 'A'; letter <= 'C'; ++letter) {
    header += std::string(3, '\xDB') + ' ' + letter + ' ' + std::string(3, '\xDB');
  }
  EXPECT_EQ(s.row(2), "  " + header + std::string(51, ' '));
  EXPECT_EQ(s.text(3, 1, 30),
            "01\xDD"
            "aaa      bbb      ccc      ");
  EXPECT_EQ(s.text(7, 1, 3), "05\xDD");
  EXPECT_EQ(s.row(8), std::string(80, ' '));
  EXPECT_EQ(s.attributeAt(3, 22), 112);  // C01 at columns 22 to 30
}

TEST(StatusLine, ShowsTheLockStatesAndFollowsThemWhileWaiting) {
  Scenario s;
  s.runOnSheet("");
  EXPECT_EQ(s.text(25, 1, 8), "[/]=Menu");
  EXPECT_EQ(s.text(25, 27, 22), "Tabulon - Spread sheet");
  EXPECT_EQ(s.text(25, 64, 8), "Caps Off");
  EXPECT_EQ(s.text(25, 73, 7), "Cursor ");
  EXPECT_EQ(s.attributeAt(25, 1), 14 + 16);
  EXPECT_EQ(s.attributeAt(25, 9), 7);  // only the four texts carry the blue background

  Scenario locks;
  locks.runOnSheet("{CapsOn}{NumOn}");
  EXPECT_EQ(locks.text(25, 64, 8), "Caps On ");
  EXPECT_EQ(locks.text(25, 73, 7), "Numbers");
}

TEST(MainLoop, ArrowsMoveTheHighlightInsideTheWindowOnly) {
  Scenario s;
  s.runOnSheet("{Right}{Right}{Down}");
  EXPECT_EQ(s.contentsLine(), "C02=(blank)");
  EXPECT_EQ(s.attributeAt(4, 22), 112);
  EXPECT_EQ(s.attributeAt(3, 4), 7);  // the old place is painted back

  Scenario edges;  // at the window's edges the arrows do nothing, without a beep
  edges.runOnSheet("{Up}{Left}" + std::string() + "{Right}{Right}{Right}{Right}{Right}{Right}" +
                   "{Right}{Right}{Right}");
  EXPECT_EQ(edges.contentsLine(), "H01=(blank)");
  EXPECT_EQ(edges.beeps(), 0);
  EXPECT_EQ(winLeft, 0);
}

TEST(MainLoop, DownStopsAtTheLastWindowRow) {
  std::string keys;
  for (int i = 0; i < 30; ++i) keys += "{Down}";
  Scenario s;
  s.runOnSheet(keys);
  EXPECT_EQ(s.contentsLine(), "A22=(blank)");
  EXPECT_EQ(winTop, 0);
}

TEST(MainLoop, UnknownCharactersBeepAndUnknownExtendedKeysDoNot) {
  Scenario s;
  s.runOnSheet("a7 {Esc}{Bksp}{Tab}{Unmapped}");
  EXPECT_EQ(s.beeps(), 7);
  EXPECT_EQ(s.contentsLine(), "A01=(blank)");

  Scenario quiet;
  quiet.runOnSheet("{End}{F1}{Ins}{Del}");
  EXPECT_EQ(quiet.beeps(), 0);
}

TEST(MainLoop, HomeRedrawsTheScreenAndKeepsTheCursor) {
  Scenario s;
  s.runOnSheet("{Right}{Down}{Home}");
  EXPECT_EQ(s.contentsLine(), "B02=(blank)");
  EXPECT_EQ(s.text(3, 1, 3), "01\xDD");
  EXPECT_EQ(s.attributeAt(4, 13), 112);
}

TEST(MainLoop, AFullRedrawClearsThePageInTheNormalAttribute) {
  // Whatever attribute the last drawing left in force, such as a menu's.
  Scenario s;
  s.runOnSheet("");
  s.fake().setAttribute(attributes::MENU);
  redrawScreen();
  EXPECT_EQ(s.attributeAt(12, 40), attributes::NORMAL);
  EXPECT_EQ(s.attributeAt(3, 1), attributes::NORMAL);
  EXPECT_EQ(s.fake().currentAttribute(), attributes::NORMAL);
}

TEST(MainLoop, KeysTypedDuringARedrawAreKeptInOrder) {
  // A burst of PgDn, +5 and Enter: the redraw after PgDn reads the rest, which then still arrives.
  Scenario s;
  s.runOnSheet("{PgDn}{Ahead}+{Ahead}5{Ahead}{Enter}");
  EXPECT_EQ(s.contentsLine(), "A23= 5");
  EXPECT_EQ(cellAt(1, 23).value, 5.0f);
  EXPECT_EQ(s.text(3, 1, 11), "23\xDD    5.00");

  // End stops the redraw; the keys on either side of it keep their order.
  Scenario stopped;
  stopped.runOnSheet("'one{Enter}{Home}{Ahead}{Down}{Ahead}{End}{Ahead}{Right}");
  EXPECT_EQ(stopped.contentsLine(), "B02=(blank)");
  EXPECT_EQ(stopped.text(3, 4, 9), "one      ");
  EXPECT_EQ(stopped.beeps(), 0);
}

TEST(MainLoop, EnterWithoutJumpLeavesTheCursor) {
  Scenario s;
  s.runOnSheet("{Enter}{Enter}");
  EXPECT_EQ(s.contentsLine(), "A01=(blank)");
  EXPECT_EQ(s.beeps(), 0);
}

}  // namespace
}  // namespace tabulon
