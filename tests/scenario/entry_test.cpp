// Typing labels and numbers into cells from the main loop.
#include <gtest/gtest.h>

#include "core/sheet.h"
#include "tests/support/scenario.h"

namespace tabulon {
namespace {

// Each cell is nine characters wide, so the five letters are padded with four blanks, which also
// clear whatever the rest of the cell showed.
TEST(LabelEntry, ShortLabelFillsOneCellAndShowsAtOnce) {
  Scenario s;
  s.runOnSheet("'Total{Enter}");
  const Cell& cell = cellAt(1, 1);
  EXPECT_EQ(cell.format, LABEL_FORMAT);
  EXPECT_EQ(cell.text, "Total");
  EXPECT_EQ(s.text(3, 4, 9), "Total    ");
  EXPECT_EQ(s.contentsLine(), "A01=Total");
}

// Twenty letters make pieces of 9, 9 and 2, and the cursor ends on the cell of the last piece. H
// is the last column in the window, so from H01 the letters after the ninth are dropped instead of
// running on into column I.
TEST(LabelEntry, LongLabelsSplitIntoPiecesUpToTheWindowEdge) {
  struct Case {
    std::string keys;
    std::vector<std::string> pieces;  // from the first cell rightwards
    std::string current;
  } cases[] = {
      {"\"abcdefghijklmnopqrst{Enter}", {"abcdefghi", "jklmnopqr", "st"}, "C01"},
      {"'123456789{Enter}", {"123456789"}, "A01"},
      {"'1234567890{Enter}", {"123456789", "0"}, "B01"},
      {".H1{Enter}'abcdefghijklmnopqrst{Enter}", {"abcdefghi"}, "H01"},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.runOnSheet(c.keys);
    int first = c.keys[0] == '.' ? 8 : 1;
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      EXPECT_EQ(cellAt(first + static_cast<int>(i), 1).text, c.pieces[i]) << c.keys;
    }
    // For the H01 case this looks at I01, outside the window, where a piece stored unseen would
    // otherwise go unnoticed.
    EXPECT_TRUE(cellAt(first + static_cast<int>(c.pieces.size()), 1).isBlank()) << c.keys;
    EXPECT_EQ(s.contentsLine().substr(0, 3), c.current) << c.keys;
  }
}

TEST(LabelEntry, KeepsBlanksAndCommasAndAnEmptyLineChangesNothing) {
  Scenario s;
  s.runOnSheet("'  a, b{Enter}{Right}'{Enter}");
  EXPECT_EQ(cellAt(1, 1).text, "  a, b");
  EXPECT_TRUE(cellAt(2, 1).isBlank());

  // Three blanks are text, unlike an empty line, so they do make a label.
  Scenario blanks;
  blanks.runOnSheet("'   {Enter}");
  EXPECT_TRUE(cellAt(1, 1).isLabel());
  EXPECT_EQ(cellAt(1, 1).text, "   ");
}

// When a fraction follows, a point separates the whole number just as a blank does: 1.5/2 is 1 +
// 5/2 = 3.5. Reading stops at a comma or a letter, and text without a number gives 0.
TEST(ValueEntry, ReadsNumbersFractionsAndMixedNumbers) {
  struct Case {
    std::string typed;
    float value;
  } cases[] = {
      {"3/4", 0.75f},  {"1 1/2", 1.5f},  {"-2 1/4", -2.25f}, {"1.1/2", 1.5f}, {"1.5/2", 3.5f},
      {"1,000", 1.0f}, {"1e3", 1000.0f}, {"12abc", 12.0f},   {"abc", 0.0f},   {"0 1/2", 0.5f},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.runOnSheet("+" + c.typed + "{Enter}");
    EXPECT_FLOAT_EQ(cellAt(1, 1).value, c.value) << c.typed;
    EXPECT_EQ(cellAt(1, 1).format, GENERAL_FORMAT) << c.typed;
  }
}

TEST(ValueEntry, DrawsTheCellAndKeepsANumberCode) {
  Scenario s;
  s.runOnSheet("=5{Enter}");
  EXPECT_EQ(s.text(3, 4, 9), "    5.00 ");
  EXPECT_EQ(s.contentsLine(), "A01= 5");

  Scenario coded;
  coded.runOnSheet("");
  cellAt(1, 1).format = '3';
  cellAt(1, 1).text = "B01*2";  // an equation is replaced by the typed number
  coded.continueWith("+2.5{Enter}");
  EXPECT_EQ(cellAt(1, 1).format, '3');
  EXPECT_EQ(cellAt(1, 1).text, "");
  EXPECT_FLOAT_EQ(cellAt(1, 1).value, 2.5f);
}

TEST(ValueEntry, EmptyAnswersChangeNothing) {
  Scenario s;
  s.runOnSheet("'Keep{Enter}+   {Enter}");
  EXPECT_EQ(cellAt(1, 1).text, "Keep");
  EXPECT_TRUE(cellAt(1, 1).isLabel());
}

TEST(ValueEntry, FaultsLeaveTheCellAsItWas) {
  // A missing denominator faults like a zero one. 1E39 is beyond the largest float, about 3.4e38,
  // so it overflows instead.
  for (std::string typed : {"1/0", "5/", "1E39"}) {
    Scenario s;
    s.runOnSheet("+7{Enter}+" + typed + "{Enter}");
    EXPECT_FLOAT_EQ(cellAt(1, 1).value, 7.0f) << typed;
    EXPECT_EQ(s.contentsLine().substr(0, 10), typed == "1E39" ? "ERROR  6  " : "ERROR  11 ")
        << typed;
  }
}

}  // namespace
}  // namespace tabulon
