// Reporting a fault: the beep, the message on row 1 and the wait for a key.
#include "io/error_trap.h"

#include "cells/formats.h"
#include "core/platform.h"
#include "core/prompt.h"
#include "io/open_files.h"

namespace tabulon {

// Only a missing file gets words; overflow, code 6, reads "ERROR  6  IN LINE NUMBER" and the line,
// with doubled blanks because numberText brings its own leading one.
std::string faultMessage(const RunFault& fault) {
  std::string message;
  if (fault.faultCode == faultCodes::FILE_NOT_FOUND) {
    message = "FILE NOT FOUND.";
  } else {
    // Each number is written as PRINT writes it: a blank or sign, the digits and one blank.
    message = "ERROR " + numberText(fault.faultCode) + " " + " IN LINE NUMBER " +
              numberText(fault.faultLine) + " ";
  }
  // The text names return, but errorTrap goes on after any key.
  return message + "  Press return to continue:";
}

// A code without a case here gives "fault", so the result is never empty.
std::string faultMeaning(int16_t faultCode) {
  switch (faultCode) {
    case faultCodes::ILLEGAL_FUNCTION_CALL:
      return "illegal function call";
    case faultCodes::OVERFLOW:
      return "overflow";
    case faultCodes::DIVISION_BY_ZERO:
      return "division by zero";
    case faultCodes::DEVICE_TIMEOUT:
      return "device time-out";
    case faultCodes::OUT_OF_PAPER:
      return "out of paper";
    case faultCodes::FILE_NOT_FOUND:
      return "file not found";
    case faultCodes::DEVICE_IO_ERROR:
      return "device input/output error";
    case faultCodes::FILE_EXISTS:
      return "file already exists";
    case faultCodes::DISK_FULL:
      return "disk full";
    case faultCodes::INPUT_PAST_END:
      return "input past end";
    case faultCodes::TOO_MANY_FILES:
      return "too many files";
    case faultCodes::WRITE_PROTECTED:
      return "disk write-protected";
    case faultCodes::DISK_NOT_READY:
      return "disk not ready";
    case faultCodes::MEDIA_ERROR:
      return "disk media error";
    case faultCodes::ACCESS_DENIED:
      return "access denied";
    case faultCodes::PATH_NOT_FOUND:
      return "path not found";
    default:
      return "fault";
  }
}

// The message must be up before the wait, and the files are let go only after it.
void errorTrap(const RunFault& fault) {
  platform().beep();
  clearPromptRow();
  platform().writeText(faultMessage(fault));
  waitForAnyKey();
  // Does nothing when the command held no file. When close() itself raised the fault,
  // closeHeldOutput never reached its reset, so the output is still held and is dropped here.
  releaseOpenFiles();
}

}  // namespace tabulon
