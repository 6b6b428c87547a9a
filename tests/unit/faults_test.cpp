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

TEST(Faults, EveryPlaceHasItsOwnLineNumber) {
  const int16_t lines[] = {
      faultLines::FRACTION_WHOLE_TOO_LARGE,
      faultLines::BAR_LENGTH_TOO_LARGE,
      faultLines::BAR_LENGTH_NEGATIVE,
      faultLines::NUMBER_ZERO_DENOMINATOR,
      faultLines::NUMBER_TOO_LARGE,
      faultLines::EVALUATE_DIVISION_BY_ZERO,
      faultLines::EVALUATE_OVERFLOW,
      faultLines::FILE_OPEN_WRITE,
      faultLines::FILE_WRITE,
      faultLines::FILE_CLOSE,
      faultLines::FILE_OPEN_READ,
      faultLines::FILE_READ,
      faultLines::FILE_REPLACE,
      faultLines::LOAD_PAST_END,
      faultLines::LOAD_SIZE_OVERFLOW,
      faultLines::LOAD_VALUE_OVERFLOW,
      faultLines::PRINTER_OPEN,
      faultLines::PRINTER_WRITE,
      faultLines::PRINTER_CLOSE,
      faultLines::ROWS_ANSWER,
      faultLines::COLUMNS_ANSWER,
      faultLines::WIDTH_ANSWER,
  };
  EXPECT_EQ(std::set<int16_t>(std::begin(lines), std::end(lines)).size(), std::size(lines));
}

TEST(ProgramEnd, TheExitStatusTellsHowTheRunEnded) {
  EXPECT_EQ((ProgramEnd{ProgramEnd::Cause::QUIT, 0}.exitStatus()), 0);
  EXPECT_EQ((ProgramEnd{ProgramEnd::Cause::SIGNAL, SIGTERM}.exitStatus()), 143);
  EXPECT_EQ((ProgramEnd{ProgramEnd::Cause::SIGNAL, SIGINT}.exitStatus()), 130);
  EXPECT_EQ((ProgramEnd{ProgramEnd::Cause::HANG_UP, 0}.exitStatus()), 129);
}

}  // namespace
}  // namespace tabulon
