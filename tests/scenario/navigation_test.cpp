// Moving beyond the window: the paging keys, GOTO with its clamps, JUMP and the step after entry.
#include <gtest/gtest.h>

#include "core/sheet.h"
#include "tests/support/scenario.h"

namespace tabulon {
namespace {

struct Place {
  std::string keys;
  std::string contents;  // row 1 after the keys
  int top, left;         // the window
  int beeps;
};

void PrintTo(const Place& place, std::ostream* out) {
  *out << place.keys;
}

class MoveTest : public ::testing::TestWithParam<Place> {};

TEST_P(MoveTest, LandsOnTheCellWithTheWindowAndBeeps) {
  const Place& p = GetParam();
  Scenario s;
  s.runOnSheet(p.keys);
  EXPECT_EQ(s.contentsLine(), p.contents + "=(blank)");
  EXPECT_EQ(winTop, p.top);
  EXPECT_EQ(winLeft, p.left);
  EXPECT_EQ(s.beeps(), p.beeps);
}

INSTANTIATE_TEST_SUITE_P(
    PagingKeys, MoveTest,
    ::testing::Values(Place{"{CtrlRight}", "I01", 0, 8, 0}, Place{"{PgDn}", "A23", 22, 0, 0},
                      Place{"{PgDn}{PgDn}", "A45", 28, 0, 0},
                      Place{"{PgDn}{PgDn}{PgDn}", "A50", 28, 0, 1},
                      Place{"{PgDn}{PgDn}{PgDn}{PgUp}", "A07", 6, 0, 1},
                      Place{"{PgDn}{PgDn}{PgDn}{PgUp}{PgUp}", "A01", 0, 0, 2},
                      Place{"{PgUp}", "A01", 0, 0, 1}, Place{"{CtrlLeft}", "A01", 0, 0, 1},
                      Place{"{CtrlRight}{CtrlRight}{CtrlRight}{CtrlRight}", "Z01", 0, 18, 1},
                      Place{"{CtrlRight}{CtrlRight}{CtrlLeft}", "I01", 0, 8, 0},
                      // The arrows never scroll, even with rows or columns beyond the window.
                      Place{"{PgDn}{Up}", "A23", 22, 0, 0},
                      Place{"{CtrlRight}{Left}", "I01", 0, 8, 0}));

INSTANTIATE_TEST_SUITE_P(
    Goto, MoveTest,
    ::testing::Values(
        Place{".Z50{Enter}", "Z50", 28, 18, 0}, Place{".C5{Enter}", "C05", 0, 0, 0},
        Place{".M30{Enter}", "M30", 28, 12, 0}, Place{".b12{Enter}", "B12", 0, 0, 0},
        Place{". B 12{Enter}", "B12", 0, 0, 0}, Place{".B12x{Enter}", "B12", 0, 0, 0},
        Place{".B{Enter}", "B01", 0, 0, 1}, Place{".12{Enter}", "A02", 0, 0, 1},
        Place{".B99{Enter}", "B50", 28, 1, 1}, Place{".B99999999{Enter}", "B50", 28, 1, 1},
        Place{".B-99999999{Enter}", "B01", 0, 0, 1},
        Place{".A22{Enter}", "A22", 0, 0, 0},  // the last window row: no scroll
        Place{".A40{Enter}/Wr.A2{Enter}", "A02", 0, 0, 0}, Place{".*-5{Enter}", "A01", 0, 0, 2},
        Place{".{Enter}", "A01", 0, 0, 0}, Place{"/gj7{Enter}", "J07", 6, 9, 0},
        Place{".a1.5{Enter}", "A02", 0, 0, 0}, Place{".a2.5{Enter}", "A02", 0, 0, 0},
        Place{".a2.5000001{Enter}", "A02", 0, 0, 0}, Place{".a50.5000001{Enter}", "A50", 28, 0, 0},
        // The window's first and last rows and columns are inside it; one beyond
        // scrolls; the last letter and row clamp there.
        Place{".H1{Enter}", "H01", 0, 0, 0}, Place{".I22{Enter}", "I22", 21, 8, 0},
        Place{".A50{Enter}.A29{Enter}", "A29", 28, 0, 0},
        Place{".A50{Enter}.A28{Enter}", "A28", 27, 0, 0},
        Place{".Z1{Enter}.S1{Enter}", "S01", 0, 18, 0},
        Place{".Z1{Enter}.R1{Enter}", "R01", 0, 17, 0}, Place{".Z51{Enter}", "Z50", 28, 18, 1},
        Place{".[50{Enter}", "Z50", 28, 18, 1}, Place{".@50{Enter}", "A50", 28, 0, 1},
        Place{"/Wr.A50{Enter}", "A50", 28, 0, 0}, Place{"/Wc.Z1{Enter}", "Z01", 0, 18, 0},
        // Under titles a scroll back to row 1, column A or column B puts it first.
        Place{"/Wr.A40{Enter}.A1{Enter}", "A01", 0, 0, 0},
        Place{"/Wc.Z1{Enter}.A30{Enter}", "A30", 28, 0, 0},
        Place{"/Wc.Z1{Enter}.B1{Enter}", "B01", 0, 0, 0},
        // A sheet shorter than the window never scrolls down.
        Place{"/Z10{Enter}{Enter}{Enter}{Enter}{Enter}.Z5{Enter}", "Z05", 0, 18, 0},
        // A sheet narrower than the window never scrolls sideways.
        Place{"/Z{Enter}E{Enter}{Enter}{Enter}{Enter}.E30{Enter}", "E30", 28, 0, 0}));

TEST(Goto, AVisibleTargetMovesOnlyTheHighlight) {
  Scenario s;
  s.runOnSheet("'Keep{Enter}.C5{Enter}");
  EXPECT_EQ(s.attributeAt(7, 22), 112);
  EXPECT_EQ(s.attributeAt(3, 4), 7);
  EXPECT_EQ(s.text(3, 4, 9), "Keep     ");
}

TEST(Goto, ScrollingRedrawsHeadersAndCells) {
  Scenario s;
  s.runOnSheet(".M30{Enter}");
  EXPECT_EQ(s.text(3, 1, 3), "29\xDD");
  EXPECT_EQ(s.text(24, 1, 3), "50\xDD");
  EXPECT_EQ(s.text(2, 3, 9), "\xDB\xDB\xDB M \xDB\xDB\xDB");
  EXPECT_EQ(s.attributeAt(4, 4), 112);  // M30: first column, second row
}

TEST(Goto, ASmallSheetNeverScrolls) {
  Scenario s;
  s.runOnSheet("");
  maxRow = 10;
  maxCol = 5;
  applySheetSize();
  s.continueWith(".E10{Enter}");
  EXPECT_EQ(s.contentsLine(), "E10=(blank)");
  EXPECT_EQ(winTop, 0);
  EXPECT_EQ(winLeft, 0);
}

TEST(Jump, StepsAfterEntryInsideTheWindowOnly) {
  Scenario right;
  right.runOnSheet("/jr+1{Enter}+2{Enter}");
  EXPECT_EQ(right.contentsLine(), "C01=(blank)");
  EXPECT_EQ(jumpDir, 'R');

  Scenario edge;  // in the last window column the cursor stays, silently
  edge.runOnSheet("/Jr.H1{Enter}+1{Enter}{Enter}");
  EXPECT_EQ(edge.contentsLine().substr(0, 4), "H01=");
  EXPECT_EQ(edge.beeps(), 0);

  Scenario down;  // a long label moves the cursor first; the step follows from there
  down.runOnSheet("/JC.B3{Enter}'abcdefghijklmnopqrst{Enter}");
  EXPECT_EQ(down.contentsLine(), "D04=(blank)");

  Scenario highlight;  // Enter alone steps too, and the cell left behind loses its highlight
  highlight.runOnSheet("/Jc{Enter}");
  EXPECT_EQ(highlight.contentsLine(), "A02=(blank)");
  EXPECT_EQ(highlight.attributeAt(3, 4), 7);
  EXPECT_EQ(highlight.attributeAt(4, 4), 112);

  Scenario off;  // any other key switches the step off
  off.runOnSheet("/JC/J{Esc}{Enter}{Enter}");
  EXPECT_EQ(off.contentsLine(), "A01=(blank)");
  EXPECT_EQ(jumpDir, ' ');
}

TEST(Jump, AsksItsQuestionOnRowOne) {
  Scenario s;
  s.runOnSheet("/J");
  EXPECT_EQ(s.contentsLine(), "Enter (C)olumn, (R)ow, or (space):");
}

}  // namespace
}  // namespace tabulon
