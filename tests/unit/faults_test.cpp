// The numbers a user reads in a fault message and as the exit status: the classic fault numbers
// of each cause, one line number per place that faults, and the status a run ends with.
#include "core/faults.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <set>

#include "app/program.h"

namespace tabulon {
namespace {

TEST(Faults, EachCauseHasItsClassicNumber) {
  const std::pair<int16_t, int> numbers[] = {
      {faultCodes::ILLEGAL_FUNCTION_CALL, 5},
      {faultCodes::OVERFLOW, 6},
      {faultCodes::DIVISION_BY_ZERO, 11},
      {faultCodes::DEVICE_TIMEOUT, 24},
      {faultCodes::OUT_OF_PAPER, 27},
      {faultCodes::FILE_NOT_FOUND, 53},
      {faultCodes::DEVICE_IO_ERROR, 57},
      {faultCodes::FILE_EXISTS, 58},
      {faultCodes::DISK_FULL, 61},
      {faultCodes::INPUT_PAST_END, 62},
      {faultCodes::TOO_MANY_FILES, 67},
      {faultCodes::WRITE_PROTECTED, 70},
      {faultCodes::DISK_NOT_READY, 71},
      {faultCodes::MEDIA_ERROR, 72},
      {faultCodes::ACCESS_DENIED, 75},
      {faultCodes::PATH_NOT_FOUND, 76},
  };
  for (const auto& [code, number] : numbers) EXPECT_EQ(code, number);
}

// The line numbers are shown in fault messages and never change meaning once published.
TEST(Faults, EveryPlaceKeepsItsOwnLineNumber) {
  const std::pair<int16_t, int> lines[] = {
      {faultLines::FRACTION_WHOLE_TOO_LARGE, 2110},
      {faultLines::BAR_LENGTH_TOO_LARGE, 2120},
      {faultLines::BAR_LENGTH_NEGATIVE, 2121},
      {faultLines::NUMBER_ZERO_DENOMINATOR, 2210},
      {faultLines::NUMBER_TOO_LARGE, 2211},
      {faultLines::EVALUATE_DIVISION_BY_ZERO, 3210},
      {faultLines::EVALUATE_OVERFLOW, 3211},
      {faultLines::FILE_OPEN_WRITE, 6110},
      {faultLines::FILE_WRITE, 6111},
      {faultLines::FILE_CLOSE, 6112},
      {faultLines::FILE_REPLACE, 6113},
      {faultLines::FILE_OPEN_READ, 6120},
      {faultLines::FILE_READ, 6121},
      {faultLines::LOAD_PAST_END, 6130},
      {faultLines::LOAD_SIZE_OVERFLOW, 6131},
      {faultLines::LOAD_VALUE_OVERFLOW, 6132},
      {faultLines::LOAD_TOO_LONG, 6133},
      {faultLines::PRINTER_OPEN, 6210},
      {faultLines::PRINTER_WRITE, 6211},
      {faultLines::PRINTER_CLOSE, 6212},
      {faultLines::ROWS_ANSWER, 6310},
      {faultLines::COLUMNS_ANSWER, 6311},
      {faultLines::WIDTH_ANSWER, 6312},
  };
  std::set<int16_t> seen;
  for (const auto& [line, number] : lines) {
    EXPECT_EQ(line, number);
    EXPECT_TRUE(seen.insert(line).second) << line << " names two places";
  }
}

TEST(ProgramEnd, TheExitStatusTellsHowTheRunEnded) {
  EXPECT_EQ((ProgramEnd{ProgramEnd::Cause::QUIT, 0}.exitStatus()), 0);
  EXPECT_EQ((ProgramEnd{ProgramEnd::Cause::SIGNAL, SIGTERM}.exitStatus()), 143);
  EXPECT_EQ((ProgramEnd{ProgramEnd::Cause::SIGNAL, SIGINT}.exitStatus()), 130);
  EXPECT_EQ((ProgramEnd{ProgramEnd::Cause::HANG_UP, 0}.exitStatus()), 129);
}

}  // namespace
}  // namespace tabulon
