// PRINT on the fake: the start-column question and its retry, the line layout, the widths, End,
// and the faults.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/faults.h"
#include "core/sheet.h"
#include "tests/support/file_contents.h"
#include "tests/support/scenario.h"

namespace tabulon {
namespace {

// The printed lines, each without its CR LF; the text after the last CR LF comes last.
std::vector<std::string> linesOf(const std::string& printed) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = printed.find("\r\n"); end != std::string::npos;
       end = printed.find("\r\n", start)) {
    lines.push_back(printed.substr(start, end - start));
    start = end + 2;
  }
  lines.push_back(printed.substr(start));
  return lines;
}

void put(int column, int row, Cell cell) {
  cellAt(column, row) = std::move(cell);
}

TEST(Print, WithTheDefaultsPrintsAnEmptyLineAndFiftyRows) {
  Scenario s;
  s.runOnSheet("/P");
  EXPECT_EQ(trimmedRight(s.row(1)), "Starting column (A-Z):");
  s.continueWith("");
  put(1, 1, Cell{0.0f, "Total", LABEL_FORMAT});
  put(2, 1, Cell{0.0f, "Next", LABEL_FORMAT});
  put(8, 50, Cell{12.5f, "", 'G'});
  put(9, 1, Cell{1.0f, "", 'G'});  // column I: beyond 80 / 9 columns
  s.continueWith("/PA");
  ASSERT_NE(s.fake().find("Printing 80  columns to lpt1:..."), nullptr);
  EXPECT_EQ(s.fake().find("Printing 80  columns to lpt1:...")->column, 1);  // the row cleared
  auto lines = linesOf(s.fake().printed());
  ASSERT_EQ(lines.size(), 52u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "Total    Next");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[50], std::string(63, ' ') + "   12.50");
  EXPECT_EQ(lines[51], "");  // the text ends with the last row's CR LF
}

TEST(Print, TheStartColumnQuestion) {
  struct Case {
    const char* keys;
    int column;  // printed first, by its label
  } cases[] = {{"a", 1}, {"C", 3}, {"{Enter}", 2}};
  for (const Case& c : cases) {
    Scenario s;
    s.runOnSheet("{Right}");
    for (int column = 1; column <= 4; ++column) {
      put(column, 1, Cell{0.0f, std::string(1, columnLetter(column)), LABEL_FORMAT});
    }
    s.continueWith(std::string("/P") + c.keys);
    EXPECT_EQ(linesOf(s.fake().printed())[1].substr(0, 1), std::string(1, columnLetter(c.column)))
        << c.keys;
  }
}

TEST(Print, AColumnOutOfRangeIsAskedAgain) {
  for (std::string key : {"1", " ", "{Right}", "[", "@"}) {
    Scenario s;
    s.runOnSheet("/Z{Enter}E{Enter}{Enter}{Enter}{Enter}/P" + key + "F");
    const RecordingFake::Write* message = nullptr;
    for (const auto& write : s.fake().writes) {
      if (write.text.size() == 16 && write.text.substr(1) == "...OUT OF RANGE") message = &write;
    }
    ASSERT_NE(message, nullptr) << key;
    EXPECT_EQ(message->row, 1);
    EXPECT_EQ(message->column, 24);  // after "Starting column (A-E): "
    EXPECT_EQ(s.fake().pausedAt.size(), 2u);
    EXPECT_EQ(s.beeps(), 2) << key;  // the first key and F
    EXPECT_EQ(trimmedRight(s.row(1)), "Starting column (A-E):") << key;
  }
  Scenario s;
  s.runOnSheet("/P1");
  // The key is shown folded: "1" with bit 5 cleared is the character 17.
  EXPECT_NE(s.fake().find("\x11...OUT OF RANGE"), nullptr);
}

TEST(Print, OnlyTheColumnsUpToTheLastArePrinted) {
  Scenario s;
  s.runOnSheet("");
  for (int column = 1; column <= 26; ++column) {
    put(column, 1, Cell{0.0f, std::string(1, columnLetter(column)), LABEL_FORMAT});
  }
  s.continueWith("/PX");
  EXPECT_EQ(linesOf(s.fake().printed())[1], "X        Y        Z");
}

TEST(Print, TheWidthGivesTheColumnCount) {
  const std::pair<int, const char*> cases[] = {
      {40, "A        B        C        D"}, {8, ""}, {0, ""}, {-20, ""}, {18, "A        B"}};
  for (const auto& [width, line] : cases) {
    Scenario s;
    s.runOnSheet("");
    for (int column = 1; column <= 8; ++column) {
      put(column, 1, Cell{0.0f, std::string(1, columnLetter(column)), LABEL_FORMAT});
    }
    printerWidth = static_cast<int16_t>(width);
    s.continueWith("/PA");
    auto lines = linesOf(s.fake().printed());
    EXPECT_EQ(lines.size(), 52u) << width;
    EXPECT_EQ(lines[1], line) << width;
  }
}

TEST(Print, PlacesOfCellsAndOverflowingTexts) {
  Scenario s;
  s.runOnSheet("");
  put(1, 1, Cell{123456789.0f, "", 'I'});  // an overflow text of 11 characters
  put(2, 1, Cell{5.0f, "", 'I'});
  put(1, 2, Cell{1.0f, "", 'I'});
  put(3, 2, Cell{2.0f, "", 'I'});  // a blank cell between, and blanks after
  s.continueWith("/PA");
  auto lines = linesOf(s.fake().printed());
  // B01 cannot start at position 10 of a line 11 long: it goes to the next line, at its place.
  EXPECT_EQ(lines[1], "%123456792 ");
  EXPECT_EQ(lines[2], std::string(9, ' ') + "       5");
  EXPECT_EQ(lines[3], "       1" + std::string(10, ' ') + "       2");

  // A text of exactly ten characters also takes the next cell's place: a new line.
  Scenario exact;
  exact.runOnSheet("");
  put(1, 1, Cell{0.0f, "tencharsXY", LABEL_FORMAT});
  put(2, 1, Cell{0.0f, "next", LABEL_FORMAT});
  exact.continueWith("/PA");
  lines = linesOf(exact.fake().printed());
  EXPECT_EQ(lines[1], "tencharsXY");
  EXPECT_EQ(lines[2], std::string(9, ' ') + "next");
}

TEST(Print, AFullLineOnTheFirstPortIsFollowedByAnEmptyLine) {
  Scenario s;
  s.runOnSheet("");
  put(2, 1, Cell{0.0f, "ninechars", LABEL_FORMAT});
  printerWidth = 18;
  s.continueWith("/PA");
  auto lines = linesOf(s.fake().printed());
  EXPECT_EQ(lines[1], "         ninechars");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines.size(), 53u);
}

TEST(Print, AFileIsNeverBrokenAndIsWrittenInPlace) {
  Scenario s;
  s.runOnSheet("/Z{Enter}{Enter}10{Enter}out.txt{Enter}{Enter}");
  put(1, 1, Cell{123456789.0f, "", 'I'});  // 11 characters on a line 10 wide
  s.continueWith("/PA");
  EXPECT_EQ(linesOf(testing::contentsOf(s.fake().folder() / "out.txt"))[1], "%123456792 ");
  EXPECT_EQ(s.fake().printed(), "");

  // The same on lpt1: is broken at the width.
  s.continueWith("/Z{Enter}{Enter}{Enter}lpt1:{Enter}{Enter}/PA");
  EXPECT_EQ(linesOf(s.fake().printed())[1], "%123456792");
  EXPECT_EQ(linesOf(s.fake().printed())[2], " ");
}

TEST(Print, EndStopsAtOnceWithoutEndingTheLineAndKeysTypedAheadSurvive) {
  Scenario s;
  s.runOnSheet("");
  put(1, 1, Cell{0.0f, "first", LABEL_FORMAT});
  put(2, 1, Cell{0.0f, "second", LABEL_FORMAT});
  // The poll takes the End from behind the Down, which waits for the main loop.
  s.continueWith("/PA{Ahead}{Down}{Ahead}{End}");
  EXPECT_EQ(s.fake().printed(), "\r\nfirst");
  EXPECT_EQ(s.contentsLine(), "A02=(blank)");
}

TEST(Print, APrinterFaultIsReportedThroughTheTrap) {
  Scenario s;
  s.runOnSheet("");
  s.fake().failNextFileOperation(faultCodes::DEVICE_TIMEOUT);
  s.continueWith("/PA");
  EXPECT_EQ(s.contentsLine().substr(0, 10), "ERROR  24 ");
  EXPECT_EQ(s.attributeAt(3, 4), attributes::NORMAL);  // the cursor was taken off before
}

TEST(Print, AFullDeviceIsDiskFull) {
  Scenario s;
  s.runOnSheet("+1{Enter}/Z{Enter}{Enter}{Enter}/dev/full{Enter}{Enter}/PA");
  EXPECT_EQ(s.contentsLine().substr(0, 10), "ERROR  61 ");
  s.continueWith("{Enter}");
  EXPECT_EQ(s.contentsLine(), "A01= 1");
}

TEST(Print, ABarContinuesIntoTheCellsToItsRight) {
  Scenario s;
  s.runOnSheet("");
  put(1, 1, Cell{10.0f, "", 'I'});
  put(2, 1, Cell{2.5f, "", 'B'});  // 25 units: 12 full blocks and a half
  s.continueWith("/PA");
  std::string line = linesOf(s.fake().printed())[1];
  const char two = static_cast<char>(177), one = static_cast<char>(221);
  EXPECT_EQ(line, "      10" + std::string(1, ' ') + std::string(9, two) + std::string(3, two) +
                      std::string(1, one) + std::string(5, ' '));
  EXPECT_TRUE(cellAt(3, 1).isLabel());
}

}  // namespace
}  // namespace tabulon
