// Z on the fake: its five questions, the size rules and their message, the fault for 99999, and
// the printer settings it passes on.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/faults.h"
#include "core/sheet.h"
#include "tests/support/scenario.h"

namespace tabulon {
namespace {

TEST(SizeCommand, AsksFiveQuestionsAndEnterKeepsEverything) {
  Scenario s;
  // The cursor goes to B01 first, so that the contents line at the end proves that Z leaves it
  // where it was.
  s.runOnSheet("{Right}/Z{Enter}{Enter}{Enter}{Enter}{Enter}");
  const char* questions[] = {
      " 50:  Enter maximum row: ",  "Z (26):  Enter maximum column: ",
      " 80  Enter printer width: ", "lpt1::  Enter file or device name for printed output:  ",
      "ON: Bold ON or OFF? ",
  };
  for (const char* question : questions) {
    bool shown = false;
    // A write matches when its text is the start of the question, so the lead-in alone, such as "
    // 50: ", is enough. Empty texts are left out because they are the start of any string.
    for (const auto& write : s.fake().writes) {
      // The lead-in and the prompt are written one after the other from column 1.
      shown = shown || (write.row == 1 && write.column == 1 &&
                        std::string(question).rfind(write.text, 0) == 0 && !write.text.empty());
    }
    EXPECT_TRUE(shown) << question;
  }
  EXPECT_EQ(maxRow, 50);
  EXPECT_EQ(maxCol, 26);
  EXPECT_EQ(printerWidth, 80);
  EXPECT_EQ(printerDevice, "lpt1:");
  EXPECT_EQ(boldMode, "ON");
  EXPECT_EQ(s.contentsLine(), "B01=(blank)");
  EXPECT_EQ(s.text(2, 3, 9), "\xDB\xDB\xDB A \xDB\xDB\xDB");  // redrawn
}

TEST(SizeCommand, TheQuestionsShowTheCurrentValues) {
  Scenario s;
  s.runOnSheet("/Z10{Enter}E{Enter}40{Enter}out.txt{Enter}OFF{Enter}/Z");
  EXPECT_EQ(trimmedRight(s.row(1)), " 10:  Enter maximum row:");
  // Each round opens Z again with one more Enter than the last, which keeps the earlier answers
  // and stops at the next question. The column is shown as both letter and number: E is column 5.
  s.continueWith("/Z{Enter}");
  EXPECT_EQ(trimmedRight(s.row(1)), "E ( 5):  Enter maximum column:");
  s.continueWith("/Z{Enter}{Enter}");
  EXPECT_EQ(trimmedRight(s.row(1)), " 40  Enter printer width:");
  s.continueWith("/Z{Enter}{Enter}{Enter}");
  EXPECT_EQ(trimmedRight(s.row(1)), "out.txt:  Enter file or device name for printed output:");
  s.continueWith("/Z{Enter}{Enter}{Enter}{Enter}");
  EXPECT_EQ(trimmedRight(s.row(1)), "OFF: Bold ON or OFF?");
}

TEST(SizeCommand, SizeAnswers) {
  // An empty answer keeps the size. Halves go to the even number, so 12.5 gives 12 but 13.5 gives
  // 14, and anything below 1 becomes 1. With `cut` set, the answer was over the limit and ends at
  // 50 or 26; a lone lowercase letter counts as too large a column, while "zz" gives column 1.
  struct Case {
    const char* rows;
    const char* columns;
    int maxRow, maxCol;
    bool cut;
  } cases[] = {
      {"10", "E", 10, 5, false}, {"12.5", "", 12, 26, false}, {"13.5", "", 14, 26, false},
      {"", "30", 50, 26, true},  {"", "a", 50, 26, true},     {"", "10", 50, 10, false},
      {"", "zz", 50, 1, false},  {"0", "", 1, 26, false},     {"-3", "-3", 1, 1, false},
      {"60", "", 50, 26, true},  {"", "z", 50, 26, true},     {"x", "", 1, 26, false},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.runOnSheet(std::string("/Z") + c.rows + "{Enter}" + c.columns +
                 "{Enter}{Enter}{Enter}{Enter}");
    EXPECT_EQ(maxRow, c.maxRow) << c.rows << " " << c.columns;
    EXPECT_EQ(maxCol, c.maxCol) << c.rows << " " << c.columns;
    // The letter has to follow the number, also when the column was cut back to 26.
    EXPECT_EQ(lastColLetter, columnLetter(c.maxCol));
    EXPECT_EQ(s.beeps(), c.cut ? 1 : 0) << c.rows << " " << c.columns;
    if (c.cut) {
      EXPECT_NE(s.fake().find("MAXIMUM MATRIX SIZE IS 50 BY 26 "), nullptr);
      EXPECT_EQ(s.fake().pauses(), 1);
    }
  }
}

TEST(SizeCommand, ASmallerSheetMovesNeitherCursorNorWindow) {
  Scenario s;
  s.runOnSheet("{PgDn}{Right}/Z10{Enter}E{Enter}{Enter}{Enter}{Enter}");
  // Row 23 now lies past the sheet's last row, 10. Only the counts of visible rows and columns
  // shrink to the new size.
  EXPECT_EQ(curRow, 23);
  EXPECT_EQ(winTop, 22);
  EXPECT_EQ(visRows, 10);
  EXPECT_EQ(visCols, 5);
}

// A 16-bit number runs from -32768 to 32767, so 99999 and -99999 fall outside it on either side.
TEST(SizeCommand, NumbersBeyondSixteenBitsAreFaultSixAndEarlierAnswersStay) {
  // Each question names its own line.
  const std::pair<const char*, int16_t> questions[] = {
      {"/Z99999{Enter}", faultLines::ROWS_ANSWER},
      {"/Z{Enter}99999{Enter}", faultLines::COLUMNS_ANSWER},
      {"/Z{Enter}{Enter}-99999{Enter}", faultLines::WIDTH_ANSWER},
  };
  for (const auto& [keys, line] : questions) {
    Scenario s;
    s.runOnSheet(keys);
    EXPECT_EQ(s.contentsLine(),
              "ERROR  6  IN LINE NUMBER  " + std::to_string(line) + "   Press return to continue:")
        << keys;
    EXPECT_EQ(maxRow, 50);
    EXPECT_EQ(maxCol, 26);
    EXPECT_EQ(printerWidth, 80);
  }

  Scenario later;
  later.runOnSheet("/Z10{Enter}4{Enter}99999{Enter}{Esc}");
  // Rows and columns were already taken when the width failed, so 10 and 4 stay and only the width
  // keeps its old 80.
  EXPECT_EQ(maxRow, 10);
  EXPECT_EQ(maxCol, 4);
  EXPECT_EQ(printerWidth, 80);

  // Rows above the capacity then a column fault: the rows are still cut to the grid.
  Scenario cut;
  cut.runOnSheet("/Z60{Enter}99999{Enter}{Esc}");
  EXPECT_EQ(maxRow, 50);
  // The window holds 22 rows at most, so a sheet cut from 60 to 50 still fills it.
  EXPECT_EQ(visRows, 22);
}

TEST(SizeCommand, WidthsDeviceAndBoldAreTakenAsTyped) {
  Scenario s;
  // The quotes let the name contain a comma and are not part of it; "on" keeps its lower case.
  s.runOnSheet("/Z{Enter}{Enter}-7{Enter}\"My File,1\"{Enter}on{Enter}");
  EXPECT_EQ(printerWidth, -7);
  EXPECT_EQ(printerDevice, "My File,1");
  EXPECT_EQ(boldMode, "on");
  s.continueWith("/PA");  // a width below 1: no columns, only the line ends
  EXPECT_EQ(s.contentsLine(), "A01=(blank)");
  // The device name is opened as a file in the fake's folder. Binary mode keeps each "\r\n" as
  // written on every platform.
  std::ifstream file(s.fake().folder() / "My File,1", std::ios::binary);
  std::string printed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string expected;
  // Counting from 0 to 50 gives 51 line ends: the empty line that opens a printout, then one for
  // each of the 50 rows.
  for (int line = 0; line <= 50; ++line) expected += "\r\n";
  EXPECT_EQ(printed, expected);
}

}  // namespace
}  // namespace tabulon
