// WINDOW titles: row 1 or column A drawn over the first window row or column.
#include <gtest/gtest.h>

#include "core/sheet.h"
#include "tests/support/scenario.h"

namespace tabulon {
namespace {

TEST(Window, TitleRowStaysOverTheFirstWindowRow) {
  Scenario s;
  s.runOnSheet("'Head{Enter}.A30{Enter}'Body{Enter}/Wr");
  EXPECT_EQ(titleMode, 'R');
  EXPECT_EQ(s.text(3, 1, 12), "01\xDDHead     ");
  EXPECT_EQ(s.text(4, 1, 12),
            "30\xDD"
            "Body     ");

  Scenario wide;  // the title row covers every window column, the last one too
  wide.runOnSheet("/WR.H1{Enter}'Last{Enter}.A30{Enter}");
  EXPECT_EQ(wide.text(3, 67, 9), "Last     ");

  Scenario scrolled;  // a scroll under titles puts the cursor row second, below the title
  scrolled.runOnSheet("'Head{Enter}/Wr.A25{Enter}");
  EXPECT_EQ(winTop, 23);
  EXPECT_EQ(scrolled.text(3, 1, 12), "01\xDDHead     ");
  EXPECT_EQ(scrolled.attributeAt(4, 4), 112);
}

TEST(Window, TitleColumnAndSwitchingTitlesOff) {
  Scenario s;
  s.runOnSheet("'Name{Enter}/Wc.K1{Enter}");
  EXPECT_EQ(winLeft, 9);  // K second, right of the title column
  EXPECT_EQ(s.text(2, 3, 9), "\xDB\xDB\xDB A \xDB\xDB\xDB");
  EXPECT_EQ(s.text(3, 4, 9), "Name     ");

  Scenario tall;  // the title column covers every window row, the last one too
  tall.runOnSheet(".A22{Enter}'Last{Enter}/Wc.K1{Enter}");
  EXPECT_EQ(tall.text(24, 4, 9), "Last     ");

  Scenario off;
  off.runOnSheet("'Name{Enter}/Wc.K1{Enter}/W ");
  EXPECT_EQ(titleMode, ' ');
  EXPECT_EQ(off.text(3, 4, 9), std::string(9, ' '));  // J01's own blank is back
  EXPECT_EQ(off.text(2, 7, 1), "A");                  // the header letter stays until a full redraw
}

TEST(Window, ColumnTitleOverTheRowTitleKeepsTheRestOfTheOldTitleRow) {
  Scenario s;
  s.runOnSheet("'Head{Enter}{Right}'More{Enter}.A30{Enter}/Wr/Wc");
  EXPECT_EQ(titleMode, 'C');
  EXPECT_EQ(s.text(2, 7, 1), "A");
  EXPECT_EQ(s.text(3, 1, 3), "01\xDD");             // the row title's number stays
  EXPECT_EQ(s.text(3, 4, 9), std::string(9, ' '));  // A29 drawn over the title's A01
  EXPECT_EQ(s.text(3, 13, 9), "More     ");         // the rest of the old title row stays
}

TEST(Window, ACellUnderTheTitleColumnCountsAsVisibleAndHomeDrawsTheTitlesAgain) {
  Scenario s;
  s.runOnSheet("'Name{Enter}/Wc.K1{Enter}.J5{Enter}");
  EXPECT_EQ(winLeft, 9);  // J is inside the window: no scroll
  EXPECT_EQ(s.contentsLine(), "J05=(blank)");
  EXPECT_EQ(s.attributeAt(7, 4), 112);  // the highlight lands on the title column
  EXPECT_EQ(s.text(3, 4, 9), "Name     ");

  s.continueWith("{Home}");
  EXPECT_EQ(s.text(2, 7, 1), "A");
  EXPECT_EQ(s.text(3, 4, 9), "Name     ");
}

TEST(Window, AnyOtherWindowCodeDrawsNoTitles) {
  Scenario s;  // such a code comes from a data file written elsewhere
  s.runOnSheet("'Name{Enter}.K1{Enter}");
  titleMode = 'X';
  s.continueWith("{Home}");
  EXPECT_EQ(s.text(2, 7, 1), "K");
  EXPECT_EQ(s.text(3, 4, 9), std::string(9, ' '));
}

}  // namespace
}  // namespace tabulon
