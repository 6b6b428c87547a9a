// Faults reported on row 1 by the error trap, and the main loop going on after a key.
#include "io/error_trap.h"

#include <gtest/gtest.h>

#include "core/faults.h"
#include "core/sheet.h"
#include "tests/support/scenario.h"

namespace tabulon {
namespace {

TEST(ErrorTrap, MessageTexts) {
  EXPECT_EQ(faultMessage(RunFault(62, 3050)),
            "ERROR  62  IN LINE NUMBER  3050   Press return to continue:");
  EXPECT_EQ(faultMessage(RunFault(faultCodes::FILE_NOT_FOUND, 6120)),
            "FILE NOT FOUND.  Press return to continue:");
}

TEST(ErrorTrap, FaultMeanings) {
  // The last two rows hold codes outside the named ones, which fall back to the plain word
  // "fault".
  const std::pair<int16_t, const char*> meanings[] = {
      {faultCodes::ILLEGAL_FUNCTION_CALL, "illegal function call"},
      {faultCodes::OVERFLOW, "overflow"},
      {faultCodes::DIVISION_BY_ZERO, "division by zero"},
      {faultCodes::DEVICE_TIMEOUT, "device time-out"},
      {faultCodes::OUT_OF_PAPER, "out of paper"},
      {faultCodes::FILE_NOT_FOUND, "file not found"},
      {faultCodes::DEVICE_IO_ERROR, "device input/output error"},
      {faultCodes::FILE_EXISTS, "file already exists"},
      {faultCodes::DISK_FULL, "disk full"},
      {faultCodes::INPUT_PAST_END, "input past end"},
      {faultCodes::TOO_MANY_FILES, "too many files"},
      {faultCodes::WRITE_PROTECTED, "disk write-protected"},
      {faultCodes::DISK_NOT_READY, "disk not ready"},
      {faultCodes::MEDIA_ERROR, "disk media error"},
      {faultCodes::ACCESS_DENIED, "access denied"},
      {faultCodes::PATH_NOT_FOUND, "path not found"},
      {0, "fault"},
      {63, "fault"},
  };
  for (const auto& [code, meaning] : meanings) EXPECT_EQ(faultMeaning(code), meaning) << code;
}

TEST(ErrorTrap, ReportsAFaultAndWaitsForAnyKey) {
  Scenario s;
  // The script ends at the report, so the trap is still waiting for a key when row 1 is read.
  s.runOnSheet("+1/0{Enter}");
  EXPECT_EQ(s.contentsLine(), "ERROR  11  IN LINE NUMBER  " +
                                  std::to_string(faultLines::NUMBER_ZERO_DENOMINATOR) +
                                  "   Press return to continue:");
  EXPECT_EQ(s.beeps(), 1);
  EXPECT_TRUE(cellAt(1, 1).isBlank());  // the cell is left as it was
}

TEST(ErrorTrap, AnyKeyReturnsToTheSheetWithoutActingOnIt) {
  Scenario s;
  // {Down} only dismisses the report: had the sheet acted on it, the current cell would be A02 and
  // the highlight one row lower.
  s.runOnSheet("+1/0{Enter}{Down}");
  EXPECT_EQ(s.contentsLine(), "A01=(blank)");
  EXPECT_EQ(s.attributeAt(3, 4), 112);
}

TEST(SheetSize, CutsSizesAboveTheCapacityWithAMessage) {
  // An empty message marks a size that brings no report. Each side is cut on its own: 12 by 30
  // keeps its 12 rows and loses only columns, while 60 by 26 is cut to 50 rows, of which 22 fit
  // the window.
  struct Case {
    int rows, cols;
    std::string message;
    int visibleRows, visibleCols;
    char lastLetter;
  } cases[] = {
      {10, 5, "", 10, 5, 'E'},
      {60, 26, "MAXIMUM MATRIX SIZE IS 50 BY 26", 22, 8, 'Z'},
      {12, 30, "MAXIMUM MATRIX SIZE IS 12 BY 26", 12, 8, 'Z'},
      {0, -3, "", 1, 1, 'A'},  // below 1 there is no cell to stand on
  };
  for (const Case& c : cases) {
    Scenario s;
    s.runOnSheet("");
    int beepsBefore = s.beeps();
    maxRow = static_cast<int16_t>(c.rows);
    maxCol = static_cast<int16_t>(c.cols);
    // The call works on the globals maxRow and maxCol, so both must be set before it.
    applySheetSize();
    EXPECT_EQ(visRows, c.visibleRows) << c.rows;
    EXPECT_EQ(visCols, c.visibleCols) << c.cols;
    EXPECT_EQ(lastColLetter, c.lastLetter);
    if (c.message.empty()) {
      EXPECT_EQ(s.beeps(), beepsBefore);
      EXPECT_EQ(s.contentsLine(), "A01=(blank)");
    } else {
      EXPECT_EQ(s.beeps(), beepsBefore + 1);
      // The message has 31 characters, so 33 also takes in two blanks after it.
      EXPECT_EQ(s.row(1).substr(0, 33), c.message + "  ");
      EXPECT_EQ(s.fake().pauses(), 1);
    }
  }
}

}  // namespace
}  // namespace tabulon
