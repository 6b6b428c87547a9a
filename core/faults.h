// The fault raised when a command cannot go on, with its classic fault number and the stable
// number of the place that raised it. The error trap is the one place that catches it.
#pragma once

#include <cstdint>
#include <exception>

namespace tabulon {

// Fault numbers.
namespace faultCodes {
constexpr int16_t ILLEGAL_FUNCTION_CALL = 5;
constexpr int16_t OVERFLOW = 6;
constexpr int16_t DIVISION_BY_ZERO = 11;
constexpr int16_t DEVICE_TIMEOUT = 24;
constexpr int16_t OUT_OF_PAPER = 27;
constexpr int16_t FILE_NOT_FOUND = 53;
constexpr int16_t DEVICE_IO_ERROR = 57;
constexpr int16_t FILE_EXISTS = 58;
constexpr int16_t DISK_FULL = 61;
constexpr int16_t INPUT_PAST_END = 62;
constexpr int16_t TOO_MANY_FILES = 67;
constexpr int16_t WRITE_PROTECTED = 70;
constexpr int16_t DISK_NOT_READY = 71;
constexpr int16_t MEDIA_ERROR = 72;
constexpr int16_t ACCESS_DENIED = 75;
constexpr int16_t PATH_NOT_FOUND = 76;
}  // namespace faultCodes

// One stable number for each place that can fault, grouped by subsystem. They are shown to the
// user and never change meaning; new places take new numbers.
namespace faultLines {
// cells: cell texts and typed numbers (2000s)
constexpr int16_t FRACTION_WHOLE_TOO_LARGE = 2110;
constexpr int16_t BAR_LENGTH_TOO_LARGE = 2120;
constexpr int16_t BAR_LENGTH_NEGATIVE = 2121;
constexpr int16_t NUMBER_ZERO_DENOMINATOR = 2210;
constexpr int16_t NUMBER_TOO_LARGE = 2211;
// equations: the evaluator (3000s)
constexpr int16_t EVALUATE_DIVISION_BY_ZERO = 3210;
constexpr int16_t EVALUATE_OVERFLOW = 3211;
// files and printing (6000s)
constexpr int16_t FILE_OPEN_WRITE = 6110;
constexpr int16_t FILE_WRITE = 6111;
constexpr int16_t FILE_CLOSE = 6112;
constexpr int16_t FILE_OPEN_READ = 6120;
constexpr int16_t FILE_READ = 6121;
constexpr int16_t FILE_REPLACE = 6113;
constexpr int16_t LOAD_PAST_END = 6130;
constexpr int16_t LOAD_SIZE_OVERFLOW = 6131;
constexpr int16_t LOAD_VALUE_OVERFLOW = 6132;
constexpr int16_t LOAD_TOO_LONG = 6133;
constexpr int16_t PRINTER_OPEN = 6210;
constexpr int16_t PRINTER_WRITE = 6211;
constexpr int16_t PRINTER_CLOSE = 6212;
constexpr int16_t ROWS_ANSWER = 6310;
constexpr int16_t COLUMNS_ANSWER = 6311;
constexpr int16_t WIDTH_ANSWER = 6312;
}  // namespace faultLines

struct RunFault : std::exception {
  RunFault(int16_t code, int16_t line) : faultCode(code), faultLine(line) {}
  const char* what() const noexcept override { return "run fault"; }
  int16_t faultCode;
  int16_t faultLine;
};

// A fault of a computation: division by zero (11) or a result too large (6).
struct ArithmeticFault : RunFault {
  using RunFault::RunFault;
};

[[noreturn]] inline void raiseFault(int16_t code, int16_t line) {
  throw RunFault(code, line);
}
[[noreturn]] inline void raiseArithmeticFault(int16_t code, int16_t line) {
  throw ArithmeticFault(code, line);
}

}  // namespace tabulon
